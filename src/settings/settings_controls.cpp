/*
 * Draws the small controls the settings cards share and puts together their text labels. The
 * custom widgets paint themselves on every paint event from the values they hold, so a change of
 * symbol or colour needs only a repaint. Sizes are fixed by the caller's numbers where a card must
 * line up, while wrapped labels let their height follow their width.
 */
#include "settings/settings_controls.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

QLabel* makeWrappedLabel(const QString& text, qreal points, QFont::Weight weight,
                         const QColor& color, QWidget* parent) {
    QLabel* label = makeInkLabel(text, points, weight, color, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    // Lines start at the top: extra room the layout gives lies below them.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A newly made policy has height-for-width off, so it is turned on here. Without it a layout
    // would not ask the label how tall its text gets at the width it is given.
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

PlainSymbolButton::PlainSymbolButton(const QString& symbol, qreal points, const QColor& color,
                                     int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), points_(points), color_(color), side_(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    // Reached with Tab, pressed with Space; a click leaves the keyboard
    // where it was.
    setFocusPolicy(Qt::TabFocus);
}

void PlainSymbolButton::setSymbol(const QString& symbol, const QColor& color) {
    symbol_ = symbol;
    color_ = color;
    update();
}

QSize PlainSymbolButton::sizeHint() const {
    return QSize(side_, side_);
}

void PlainSymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.6);
    Symbols::paint(p, QRectF(rect()), symbol_, points_, color_);
    // The ring's corners scale with the button: a side of 16 gives a radius of 4.
    if (hasFocus()) paintFocusRing(p, QRectF(rect()), side_ / 4.0);
}

void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius) {
    // The ring is drawn at full opacity whatever the painter was set to, and the saved state gives
    // the caller its own opacity back.
    painter.save();
    painter.setOpacity(1);
    // The path lies 1 inside the bounds, because painting is clipped at the widget's edge and a
    // stroke along the edge itself would lose its outer half.
    strokePath(painter, continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), radius),
               Theme::withOpacity(Look::shared().palette().accent, 0.9), 1.5);
    painter.restore();
}

WellField::WellField(const QString& placeholder, qreal points, QFont::Weight weight, qreal radius,
                     int height, int horizontalPadding, QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), radius_(radius) {
    edit_->setPlaceholderText(placeholder);
    // The line edit's own frame and the macOS focus ring are both off, so the well painted behind
    // it is the only edge.
    edit_->setFrame(false);
    edit_->setFont(Theme::font(points, weight));
    edit_->setAttribute(Qt::WA_MacShowFocusRect, false);
    applyFieldInk(edit_);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(horizontalPadding, 0, horizontalPadding, 0);
    layout->addWidget(edit_);
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WellField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{radius_}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
