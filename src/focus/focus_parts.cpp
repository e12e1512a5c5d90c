/*
 * Builds the layouts and self-painted widgets from which the coach's views are put together. The
 * layout helpers only arrange and empty containers, while the widgets draw themselves in
 * paintEvent with the theme's inks and backgrounds. Widgets and layouts are mostly made without a
 * parent, and Qt hands them to the container they are added to. Views that change rebuild a
 * section by calling clear() and then adding new widgets.
 */
#include "focus/focus_parts.h"

#include <QBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QTextLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::FocusParts {

namespace {
constexpr double kTileRadius = 14;
}  // namespace

// Constructing the layout with the widget installs it there, and Qt accepts one layout per widget,
// so the widget must not have one yet.
QBoxLayout* column(QWidget* widget, int spacing) {
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout* row(QWidget* widget, int spacing) {
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

QBoxLayout* section(QBoxLayout* parent, int spacing) {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(spacing);
    parent->addLayout(layout);
    return layout;
}

// takeAt() hands the item over and gives null once the layout is empty, which ends the loop.
void clear(QBoxLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden now because deletion waits for the event loop: until then the old widget
            // would stay visible among its replacements.
            widget->hide();
            widget->deleteLater();
        }
        if (QLayout* inner = item->layout()) {
            // Emptied before the item is deleted: for a nested layout the item is the layout
            // itself, and deleting it would leave its widgets behind in the container.
            if (auto* box = qobject_cast<QBoxLayout*>(inner)) clear(box);
        }
        delete item;
    }
}

Tile::Tile(int padding, QWidget* parent) : QWidget(parent) {
    // The extra room at the bottom keeps the content on the painted card and off the shadow strip:
    // padding 12 gives a bottom margin of 24.
    setContentsMargins(padding, padding, padding, padding + kShadowRoom);
    setAttribute(Qt::WA_TranslucentBackground);
    Look::shared().watch(this);
}

void Tile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card ends 12 above the widget's bottom edge. The shadow is painted first so that the
    // card covers its inner part.
    const QRectF card = QRectF(rect()).adjusted(0, 0, 0, -kShadowRoom);
    paintShadow(p, continuousRoundedRect(card, kTileRadius), Theme::black(0.22), 10, QPointF(0, 5));
    BgCard{kTileRadius, Theme::warning(), false}.paint(p, card);
}

Field::Field(const QString& placeholder, QWidget* parent) : QWidget(parent) {
    setFixedHeight(40);
    auto* layout = row(this, 0);
    layout->setContentsMargins(13, 0, 13, 0);
    edit_ = new QLineEdit(this);
    edit_->setFrame(false);
    edit_->setPlaceholderText(placeholder);
    edit_->setFont(Theme::font(14));
    edit_->setAttribute(Qt::WA_TranslucentBackground);
    // The edit's own background is made transparent so that the well painted by this widget shows
    // through.
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Theme::Ink::primary());
    palette.setColor(QPalette::PlaceholderText, Theme::Ink::tertiary());
    edit_->setPalette(palette);
    layout->addWidget(edit_);
    // Focus given to the well lands in the line edit.
    setFocusProxy(edit_);
}

void Field::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isEnabled() ? 1.0 : 0.5);
    BgWell{14}.paint(p, QRectF(rect()));
}

SymbolButton::SymbolButton(const QString& symbol, double points, int side, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), points_(points), side_(side) {
    setFixedSize(side, side);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(symbol);
}

QSize SymbolButton::sizeHint() const {
    return QSize(side_, side_);
}

void SymbolButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the side as radius makes the well a circle; dividing by 2.0 keeps the half of an odd
    // side, 15 giving 7.5.
    BgWell{side_ / 2.0}.paint(p, QRectF(rect()));
    Symbols::paint(p, QRectF(rect()), symbol_, points_, Theme::Ink::secondary());
}

// Plain text shows markup in a title literally. The Ignored width lets the layout decide:
// otherwise the cut text would set the width that it is cut to.
ElidedLabel::ElidedLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// The whole text is kept apart from the shown one, so that each resize cuts from the original and
// widening brings words back.
void ElidedLabel::setFullText(const QString& text) {
    full_ = text;
    elide();
}

QSize ElidedLabel::minimumSizeHint() const {
    return QSize(0, QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::setMaxLines(int lines) {
    maxLines_ = std::max(1, lines);
    elide();
}

// With two lines allowed the loop runs at most once: it stores the first wrapped line and moves
// `at` past it, and the remainder is elided as the second. With one line the loop does not run and
// the whole text is elided. Before the label has a width, the text is set uncut.
void ElidedLabel::elide() {
    if (width() <= 0) {
        setText(full_);
        return;
    }
    // The lines before the last are wrapped as they come; the last one
    // takes the rest, cut with an ellipsis.
    QTextLayout layout(full_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    qsizetype at = 0;
    layout.beginLayout();
    while (lines.size() + 1 < maxLines_) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width());
        // The rest fits on this line, so it is left to the final append; storing it here as well
        // would show it twice.
        if (line.textStart() + line.textLength() >= full_.size()) break;
        lines.append(full_.mid(line.textStart(), line.textLength()).trimmed());
        at = line.textStart() + line.textLength();
    }
    layout.endLayout();
    lines.append(fontMetrics().elidedText(full_.mid(at).trimmed(), Qt::ElideRight, width()));
    setText(lines.join(QLatin1Char('\n')));
}

// One turn takes 900 ms and a loop count of -1 repeats it until the spinner, the animation's
// parent, is destroyed.
Spinner::Spinner(int side, QWidget* parent) : QWidget(parent) {
    setFixedSize(side, side);
    auto* turning = new QVariantAnimation(this);
    turning->setStartValue(0.0);
    turning->setEndValue(360.0);
    turning->setDuration(900);
    turning->setLoopCount(-1);
    connect(turning, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        turn_ = value.toDouble();
        update();
    });
    turning->start();
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1.5 keeps the 2 wide pen, which reaches 1 to either side of the ring, inside
    // the widget.
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    p.setPen(QPen(Theme::white(0.18), 2));
    p.drawEllipse(ring);
    p.setPen(QPen(Theme::Ink::secondary(), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. The minus
    // makes the arc turn clockwise: at a turn of 90 it starts at -1440, six o'clock, and spans 100
    // degrees.
    p.drawArc(ring, int(-turn_ * 16), 100 * 16);
}

LinkButton::LinkButton(const QString& symbol, const QString& text, double points, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), points_(points) {
    setText(text);
    setFont(Theme::font(points));
    setCursor(Qt::PointingHandCursor);
}

// The gap of 6 must match the one in paintEvent. A symbol of 12 and a text of 60 give 80, which
// leaves the text 62; the spare 2 also covers the fraction cut from the symbol's side.
QSize LinkButton::sizeHint() const {
    const int symbol = int(Symbols::side(points_));
    return QSize(symbol + 6 + fontMetrics().horizontalAdvance(text()) + 2,
                 std::max(symbol, fontMetrics().height()) + 4);
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = isDown() ? Theme::Ink::primary() : Theme::Ink::secondary();
    const qreal symbol = Symbols::side(points_);
    Symbols::paint(p, QRectF(0, (height() - symbol) / 2, symbol, symbol), symbol_, points_, ink);
    p.setPen(ink);
    p.drawText(QRectF(symbol + 6, 0, width() - symbol - 6, height()),
               Qt::AlignLeft | Qt::AlignVCenter, text());
}

namespace {

// The fixed width of 16 makes the texts of stacked rows start at the same x, whatever their
// symbols measure.
class SymbolLabel final : public QWidget {
  public:
    SymbolLabel(const QString& symbol, double points) : symbol_(symbol), points_(points) {
        setFixedSize(16, int(Symbols::side(points)) + 2);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(p, QRectF(rect()), symbol_, points_, Theme::Ink::tertiary());
    }

  private:
    QString symbol_;
    double points_;
};

}  // namespace

QWidget* symbolLabel(const QString& symbol, double points) {
    return new SymbolLabel(symbol, points);
}

// The layout comes back without a parent, and the buttons get theirs once the caller adds it to a
// view. Expanding plus an equal stretch makes them share the width instead of keeping their hints.
QBoxLayout* buttonRow(const QList<QAbstractButton*>& buttons, int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setSpacing(spacing);
    for (QAbstractButton* button : buttons) {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(button, 1);
    }
    return layout;
}

}  // namespace ordivo::FocusParts
