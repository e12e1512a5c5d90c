/*
 * Supplies the colours, animation timings, glass checks, accent gradients and text font of the
 * style. A spring is a closed formula: its settle time becomes the duration, its position over
 * that time the easing curve, and Animation::apply hands both to a Qt animation. The opaque-glass
 * setting and the font family are worked out once per process, the blur answer once per platform
 * generation.
 */
#include "style/theme.h"

#include <QFontDatabase>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/platform.h"

namespace ordivo::Theme {

QColor warning() {
    return QColor::fromRgbF(0.98f, 0.78f, 0.2f, 1.0f);
}

QColor white(double opacity) {
    return QColor::fromRgbF(1, 1, 1, float(std::clamp(opacity, 0.0, 1.0)));
}

QColor black(double opacity) {
    return QColor::fromRgbF(0, 0, 0, float(std::clamp(opacity, 0.0, 1.0)));
}

QColor withOpacity(const QColor& color, double opacity) {
    QColor c = color;
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

namespace Ink {
QColor primary() {
    return white(0.96);
}
QColor secondary() {
    return white(0.68);
}
QColor tertiary() {
    return white(0.44);
}
}  // namespace Ink

void Animation::apply(QVariantAnimation& animation) const {
    animation.setDuration(durationMs);
    animation.setEasingCurve(curve);
    if (!autoreverses) {
        animation.setLoopCount(loopCount);
        return;
    }
    // Qt keeps all loops on one time line and derives the loop from the
    // total time, so a direction flipped at a loop boundary only bounces on
    // that boundary. Each run is played on its own instead, and the next one
    // starts from where it ended, the other way round.
    animation.setLoopCount(1);
    QObject::connect(&animation, &QAbstractAnimation::finished, &animation,
                     [a = &animation, runs = loopCount]() mutable {
                         // `runs` lives in the lambda and counts down across runs: 3 plays
                         // forward, back, forward and stops. A negative count never reaches zero,
                         // so it goes on until stopped from outside.
                         if (runs > 0 && --runs == 0) return;
                         a->setDirection(a->direction() == QAbstractAnimation::Forward
                                             ? QAbstractAnimation::Backward
                                             : QAbstractAnimation::Forward);
                         // A stopped animation started backward begins at its end, so the
                         // direction has to be set before this call.
                         a->start();
                     });
}

namespace Motion {

double springPosition(double response, double dampingFraction, double t) {
    const double omega = 2 * std::numbers::pi / response;
    const double zeta = dampingFraction;
    // At a damping of 1 `damped` below would be zero and divide by zero; stronger damping is
    // treated as critical too.
    if (zeta >= 1) {
        return 1 - std::exp(-omega * t) * (1 + omega * t);
    }
    const double damped = omega * std::sqrt(1 - zeta * zeta);
    const double decay = std::exp(-zeta * omega * t);
    return 1 - decay * (std::cos(damped * t) + zeta * omega / damped * std::sin(damped * t));
}

double springSettleTime(double response, double dampingFraction, double tolerance) {
    // The envelope of the oscillation bounds the error from above.
    const double omega = 2 * std::numbers::pi / response;
    // Kept under 1 so the square root stays above zero.
    const double zeta = std::min(dampingFraction, 0.999);
    const double scale = 1 / std::sqrt(1 - zeta * zeta);
    // Solves scale * exp(-zeta * omega * t) = tolerance for t. With response 0.52, damping 0.74
    // and tolerance 0.001 that is about 0.82 seconds.
    return std::log(scale / tolerance) / (zeta * omega);
}

namespace {

// QEasingCurve takes a plain function, so each spring gets its own.
template <int ResponseMs, int DampingPercent>
qreal springCurve(qreal progress) {
    constexpr double response = ResponseMs / 1000.0;
    constexpr double damping = DampingPercent / 100.0;
    static const double settle = springSettleTime(response, damping);
    static const double endError = 1 - springPosition(response, damping, settle);
    // Spread the last, invisible error over the run so the curve ends at 1.
    return springPosition(response, damping, progress * settle) + progress * endError;
}

template <int ResponseMs, int DampingPercent>
Animation spring() {
    QEasingCurve curve;
    curve.setCustomType(&springCurve<ResponseMs, DampingPercent>);
    // Must be the same settle time springCurve uses: only then does progress * settle equal the
    // seconds elapsed, and the spring keep its response.
    const double settle = springSettleTime(ResponseMs / 1000.0, DampingPercent / 100.0);
    return Animation{int(std::lround(settle * 1000)), curve, 1, false};
}

}  // namespace

const Animation& organic() {
    static const Animation a = spring<520, 74>();
    return a;
}

const Animation& snappy() {
    static const Animation a = spring<300, 78>();
    return a;
}

const Animation& gentle() {
    static const Animation a = spring<340, 84>();
    return a;
}

const Animation& breathe() {
    static const Animation a = [] {
        // The standard ease-in-ease-out timing curve.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
        // 2600 ms is one direction, so a full swing out and back takes 5200 ms; -1 repeats it
        // without end.
        return Animation{2600, curve, -1, true};
    }();
    return a;
}

}  // namespace Motion

bool opaqueGlassFrom(const std::optional<QByteArray>& environmentValue) {
    // Only the exact value "1" counts; unset, empty or "true" all give false.
    return environmentValue && *environmentValue == "1";
}

bool opaqueGlass() {
    static const bool opaque = [] {
        if (!qEnvironmentVariableIsSet("ORDIVO_OPAQUE_GLASS")) return false;
        return opaqueGlassFrom(qgetenv("ORDIVO_OPAQUE_GLASS"));
    }();
    return opaque;
}

bool opaqueBase() {
    // The compositor is asked at each call, unless the setting already decides.
    return opaqueGlass() || !Platform::current().compositor().composited();
}

bool glassBlurred() {
    static std::uint64_t askedFor = 0;
    static bool blurred = false;
    const std::uint64_t generation = Platform::current().generation();
    if (askedFor != generation) {
        askedFor = generation;
        blurred = desktopBlursBehindPanels();
    }
    return blurred;
}

QLinearGradient accentGradient(const QRectF& rect, const Look::Palette& palette) {
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    gradient.setColorAt(0, palette.glow);
    gradient.setColorAt(0.5, palette.accent);
    gradient.setColorAt(1, palette.edge);
    return gradient;
}

QLinearGradient accentGradient(const QRectF& rect) {
    return accentGradient(rect, Look::shared().palette());
}

QFont font(qreal points, QFont::Weight weight) {
    static const QString family = [] {
        const QString noto = QStringLiteral("Noto Sans");
        return QFontDatabase::hasFamily(noto)
                   ? noto
                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    QFont f(family);
    // The size is taken as pixels, 10.5 becoming 11, and held to at least 1 because Qt rejects a
    // pixel size of zero.
    f.setPixelSize(std::max(1, int(std::lround(points))));
    f.setWeight(weight);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

}  // namespace ordivo::Theme
