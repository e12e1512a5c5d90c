/*
 * Draws one named symbol in the palette's glow colour on a square widget fixed to the symbol's
 * size, rounded up.
 */
#include "style/glow_symbol.h"

#include <QPainter>
#include <cmath>

#include "style/look.h"
#include "style/symbols.h"

namespace ordivo {

GlowSymbol::GlowSymbol(QString name, qreal points, QWidget* parent)
    : QWidget(parent), name_(std::move(name)), points_(points) {
    const int side = int(std::ceil(Symbols::side(points)));
    setFixedSize(side, side);
    Look::shared().watch(this);
}

void GlowSymbol::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The colour is read at each paint, so a repaint is enough to pick up a changed palette.
    Symbols::paint(p, QRectF(rect()), name_, points_, Look::shared().palette().glow);
}

}  // namespace ordivo
