/*
 * Draws the round arrow button and derives its glyph and caption from the sign of the direction,
 * so any negative value means left. The hover amount is read from the base class at paint time and
 * drives both opacity and scale, which keeps the two in step. The click action also lives in the
 * base class, where the owner can replace it later.
 */
#include "engine/strip_arrow.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/key_names.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {
constexpr qreal kButton = 40;
constexpr qreal kGlyphPoints = 15;
}  // namespace

StripArrow::StripArrow(int direction, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent), direction_(direction) {
    setToolTip(tooltip(direction));
    setAccessibleName(tooltip(direction));
    Look::shared().watch(this);
}

double StripArrow::opacity(double hover) {
    return 0.6 + 0.4 * std::clamp(hover, 0.0, 1.0);
}

double StripArrow::scale(double hover) {
    return 1 + 0.08 * std::clamp(hover, 0.0, 1.0);
}

QString StripArrow::symbol(int direction) {
    return direction < 0 ? QStringLiteral("chevron.left") : QStringLiteral("chevron.right");
}

QString StripArrow::tooltip(int direction) {
    return direction < 0 ? QStringLiteral("Ventana anterior en la cinta (%1)")
                               .arg(KeyNames::caption(QStringLiteral("⌃⌥←")))
                         : QStringLiteral("Ventana siguiente en la cinta (%1)")
                               .arg(KeyNames::caption(QStringLiteral("⌃⌥→")));
}

void StripArrow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double h = hover().value();
    const QPointF centre = QRectF(rect()).center();
    // Scaling happens around the origin, so the centre is moved there and back; otherwise the
    // button would grow away from the top-left corner.
    p.translate(centre);
    p.scale(scale(h), scale(h));
    p.translate(-centre);
    p.setOpacity(opacity(h));
    QRectF button(0, 0, kButton, kButton);
    button.moveCenter(centre);
    // No shadow: the panel is the button's size, a shadow would be cut square.
    BgGlass glass{Shape::circle(), std::nullopt, false};
    if (hovered()) glass.accentTint = Look::shared().palette().accent;
    glass.paint(p, button, [&] {
        Symbols::paint(p, button, symbol(direction_), kGlyphPoints, Theme::Ink::primary());
    });
}

}  // namespace ordivo
