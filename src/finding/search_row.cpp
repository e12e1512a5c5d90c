/*
 * Lays out a symbol, a line edit and any trailing widgets in a row of fixed height, and turns what
 * happens in the edit into signals. Text changes and Return are passed on from the edit's own
 * signals, while Down, Up and Escape are caught by an event filter before the edit sees them. The
 * hint's font is fitted again on each text change and each resize of the edit.
 */
#include "finding/search_row.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "style/backgrounds.h"
#include "style/glow_symbol.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

SearchRow::SearchRow(const Metrics& metrics, const QString& placeholder, QWidget* parent)
    : QWidget(parent), metrics_(metrics), field_(new QLineEdit(this)) {
    setFixedHeight(int(metrics.height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(metrics.padding, 0, metrics.padding, 0);
    layout->setSpacing(metrics.spacing);
    layout->addWidget(new GlowSymbol(metrics.symbol, metrics.symbolPoints, this));

    field_->setFrame(false);
    field_->setPlaceholderText(placeholder);
    field_->setFont(Theme::font(metrics.textPoints, QFont::Medium));
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field_->palette();
    // A transparent base lets the well drawn by paintEvent show through the field.
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::Ink::primary());
    palette.setColor(QPalette::PlaceholderText, Theme::Ink::tertiary());
    palette.setColor(QPalette::Highlight, Theme::withOpacity(Look::shared().palette().accent, 0.6));
    palette.setColor(QPalette::HighlightedText, Theme::Ink::primary());
    field_->setPalette(palette);
    field_->installEventFilter(this);
    layout->addWidget(field_, 1);
    connect(field_, &QLineEdit::textChanged, this, &SearchRow::textChanged);
    connect(field_, &QLineEdit::textChanged, this, &SearchRow::fitFont);
    connect(field_, &QLineEdit::returnPressed, this, &SearchRow::returnPressed);
}

void SearchRow::fitFont() {
    constexpr qreal floorPoints = 11;
    qreal points = metrics_.textPoints;
    if (field_->text().isEmpty()) {
        // QLineEdit keeps 2 points of margin on each side of its text.
        const int room = field_->contentsRect().width() - 4;
        // Goes down in half points until the hint fits or the floor is reached: from 18 that is at
        // most 14 steps to 11. A row whose text size is 11 or less is never shrunk.
        while (points > floorPoints &&
               QFontMetrics(Theme::font(points, QFont::Medium))
                       .horizontalAdvance(field_->placeholderText()) > room) {
            points -= 0.5;
        }
    }
    const QFont font = Theme::font(points, QFont::Medium);
    if (font != field_->font()) field_->setFont(font);
}

void SearchRow::addTrailing(QWidget* widget) {
    layout()->addWidget(widget);
}

bool SearchRow::eventFilter(QObject* watched, QEvent* event) {
    // The field already has its new width when this event arrives. The event is not consumed, so
    // the field still handles its own resize.
    if (watched == field_ && event->type() == QEvent::Resize) fitFont();
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Down:
                Q_EMIT downPressed();
                return true;
            case Qt::Key_Up:
                Q_EMIT upPressed();
                return true;
            case Qt::Key_Escape:
                Q_EMIT escapePressed();
                return true;
            default:
                break;
        }
    }
    // Return takes this path too: the field handles it and emits returnPressed, which the
    // constructor connected to the row's signal.
    return QWidget::eventFilter(watched, event);
}

void SearchRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgWell{metrics_.radius}.paint(p, QRectF(rect()));
}

}  // namespace ordivo
