/*
 * Draws a symbol and a line of text as one fixed-size widget, and builds the sync badge on top of
 * it. A root goes through label() to its symbol and words, and setLabel() stores them, resizes the
 * widget and asks for a repaint. The unsaved flag decides both the words and the colour, and the
 * colour is worked out again at each paint.
 */
#include "companions/notes/sync_badge.h"

#include <QPainter>

#include "companions/notes/sync_folder.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

SymbolText::SymbolText(const QString& symbol, const QString& text, Style style,
                       std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent),
      symbol_(symbol),
      text_(text),
      style_(std::move(style)) {
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolText::sizeHint() const {
    const QFontMetricsF metrics(Theme::font(style_.points, style_.weight));
    const qreal side = Symbols::side(style_.points);
    // Rounded up with a pixel to spare so that the end of the text is not cut: a side of 12, a
    // spacing of 4 and text 80.3 wide make 96.3, then 97, then 98.
    return QSize(int(std::ceil(side + style_.spacing + metrics.horizontalAdvance(text_))) + 1,
                 int(std::ceil(std::max(side, metrics.height()))));
}

void SymbolText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = style_.color ? style_.color() : Theme::Ink::primary();
    const qreal side = Symbols::side(style_.points);
    const QRectF glyph(0, (height() - side) / 2, side, side);
    Symbols::paint(p, glyph, symbol_, style_.points, color);
    p.setFont(Theme::font(style_.points, style_.weight));
    p.setPen(color);
    p.drawText(QRectF(glyph.right() + style_.spacing, 0, width(), height()),
               Qt::AlignLeft | Qt::AlignVCenter, text_);
}

void SymbolText::setLabel(const QString& symbol, const QString& text) {
    if (symbol == symbol_ && text == text_) return;
    symbol_ = symbol;
    text_ = text;
    setAccessibleName(text);
    updateGeometry();
    adjustSize();
    update();
}

std::pair<QString, QString> SyncBadge::label(const QString& root) {
    if (SyncFolder::inCloudDrive(root))
        return {QStringLiteral("icloud.fill"), QStringLiteral("En la carpeta de iCloud Drive")};
    return {QStringLiteral("internaldrive"), QStringLiteral("Solo en este equipo")};
}

// The colour function reads unsaved_, which does not have its value yet while the base is being
// built. The base constructor only stores the function; it is called when painting.
SyncBadge::SyncBadge(const QString& root, QWidget* parent)
    : SymbolText(label(root).first, label(root).second,
                 {10.5, QFont::Medium,
                  [this] { return unsaved_ ? Theme::warning() : Theme::Ink::tertiary(); }, 4},
                 {}, parent),
      root_(root) {
    setToolTip(root);
}

void SyncBadge::setUnsaved(bool unsaved) {
    if (unsaved == unsaved_) return;
    // Set before setLabel(), since the repaint requested there takes its colour from this flag.
    unsaved_ = unsaved;
    const auto [symbol, text] =
        unsaved ? std::pair(QStringLiteral("exclamationmark.triangle.fill"), unsavedText())
                : label(root_);
    setLabel(symbol, text);
    setToolTip(unsaved
                   ? QStringLiteral("Los cambios siguen aquí y se guardarán en cuanto se pueda.")
                   : root_);
}

}  // namespace ordivo
