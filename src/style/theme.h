#pragma once

#include <QByteArray>
#include <QColor>
#include <QEasingCurve>
#include <QFont>
#include <QLinearGradient>
#include <QRectF>
#include <optional>

#include "style/look.h"

class QVariantAnimation;

namespace ordivo::Theme {

// The one warning colour.
QColor warning();

namespace Ink {
QColor primary();    // white at 0.96
QColor secondary();  // white at 0.68
QColor tertiary();   // white at 0.44
}  // namespace Ink

// A named animation as Qt runs it: a duration and an easing curve, and for
// `breathe` an endless back-and-forth.
struct Animation {
    int durationMs = 0;
    QEasingCurve curve;
    int loopCount = 1;  // -1: forever
    bool autoreverses = false;

    // Sets duration, curve and loops on the animation; an autoreversing one
    // flips its direction at every repeat.
    void apply(QVariantAnimation& animation) const;
};

namespace Motion {
// The three springs are run as the exact damped-spring response, stretched
// over the time the spring takes to settle within 0.5 % of its target, so a
// Qt animation of that duration moves and overshoots as the spring does.
// Retargeting a running animation starts the new one from where the old one
// stands, which is what the springs' blend duration smooths.
const Animation& organic();  // response 0.52 s, damping 0.74
const Animation& snappy();   // response 0.3 s, damping 0.78
const Animation& gentle();   // response 0.34 s, damping 0.84
const Animation& breathe();  // ease-in-ease-out 2.6 s, forever, reversing

// The spring curve itself, for tests: the position (0 → 1, overshooting
// where the damping is below 1) at time t seconds.
double springPosition(double response, double dampingFraction, double t);
// The time after which the spring stays within `tolerance` of its target.
double springSettleTime(double response, double dampingFraction, double tolerance = 0.005);
}  // namespace Motion

// Whether glass surfaces draw the opaque base instead of the translucent one:
// decided once, at the first call, from ORDIVO_OPAQUE_GLASS.
bool opaqueGlass();
// The rule: set, and exactly "1".
bool opaqueGlassFrom(const std::optional<QByteArray>& environmentValue);
// What glass lays under its content now: the opaque base when the switch
// above asks for it, and also while no compositing manager blends translucent
// windows with the desktop (their see-through pixels would show black).
bool opaqueBase();
// Whether the window system blurs what shows through translucent glass (the
// compositing manager says it blurs behind the panels that ask); asked once
// per platform context.
bool glassBlurred();

// The accent gradient of the current palette (glow, accent, edge, evenly
// spaced) from the top-left corner of the rectangle to its bottom-right one.
QLinearGradient accentGradient(const QRectF& rect);
QLinearGradient accentGradient(const QRectF& rect, const Look::Palette& palette);

// The system font at a size in points (one point is one logical pixel here,
// as on the displays the sizes were chosen for).
QFont font(qreal points, QFont::Weight weight = QFont::Normal);

// A colour with its alpha multiplied (and clamped to 0..1).
QColor withOpacity(const QColor& color, double opacity);
// White or black at an opacity.
QColor white(double opacity);
QColor black(double opacity);

}  // namespace ordivo::Theme
