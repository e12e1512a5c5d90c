/*
 * Maps a range of real numbers onto the whole-number positions of a QSlider, and handles its
 * left-button dragging and painting itself. A value set from code becomes a position through
 * toPosition and is shown silently; a position changed by the user goes through toValue and out as
 * `moved`. Mouse handling and painting use the same knob and ring measures, so the pointer and the
 * drawn knob agree. The helpers for labels and the mouse wheel serve other settings controls too.
 */
#include "settings/setting_slider.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "style/field_style.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Positions of a continuous slider: fine enough that no step shows.
constexpr int kContinuousPositions = 1000;
// The knob's diameter and the track's thickness. With the ring's room, the knob's centre stays 18
// / 2 + 2 = 11 from either side.
constexpr qreal kKnob = 18;
constexpr qreal kTrack = 4;
// Room around the knob for its focus ring.
constexpr qreal kRing = 2;

QColor tint() {
    return Look::shared().palette().accent;
}

// The position under the pointer: a click on the track moves the handle
// there at once, not a page at a time.
int positionAt(const QSlider& slider, qreal x) {
    const qreal start = kKnob / 2 + kRing;
    // At 222 wide the centre travels 200, from 11 to 211; with 10 as the last position, x = 111
    // gives 0.5 and so position 5. The floor of 1 keeps a very narrow slider from dividing by
    // zero.
    const qreal span = std::max<qreal>(1, slider.width() - kKnob - 2 * kRing);
    const qreal fraction = std::clamp((x - start) / span, 0.0, 1.0);
    return int(std::lround(fraction * slider.maximum()));
}

// Returning true keeps the wheel event from the control, and ignore() lets Qt offer it to the
// parent, so the column still scrolls. The cast holds because ignoreWheelUnlessFocused installs
// the filter on widgets only.
class WheelGuard final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

void ignoreWheelUnlessFocused(QWidget* control) {
    // The guard is the control's child and is deleted with it.
    control->installEventFilter(new WheelGuard(control));
}

QLabel* settingsLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& ink,
                      QWidget* parent) {
    QLabel* label = makeInkLabel(text, points, weight, ink, parent);
    // Monitor names pass through here; left to itself, QLabel would render text that looks like
    // markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

SettingSlider::SettingSlider(double minimum, double maximum, double step, QWidget* parent)
    : QSlider(Qt::Horizontal, parent), minimum_(minimum), maximum_(maximum), step_(step) {
    // Rounded, not cut: 0.3 / 0.1 comes out just under 3 in doubles and must still give 3
    // positions.
    const int positions =
        step > 0 ? int(std::lround((maximum - minimum) / step)) : kContinuousPositions;
    // At least one position keeps maximum() above zero, as toValue and toPosition divide by it.
    setRange(0, std::max(1, positions));
    setSingleStep(1);
    // A page is one step on a stepped slider, and 1000 / 20 = 50 positions on a continuous one.
    setPageStep(step > 0 ? 1 : positions / 20);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // The settings column scrolls under the pointer: a wheel turned over a
    // slider on the way changes nothing unless the slider was picked first.
    ignoreWheelUnlessFocused(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractSlider::valueChanged, this, [this](int position) {
        if (!showing_) Q_EMIT moved(toValue(position));
    });
    Look::shared().watch(this);
}

// From 0 to 10 in steps of 3 there are positions 0 to 3, which stand for 0, 3, 6 and 10: the last
// one is the maximum even when the steps do not reach it.
double SettingSlider::toValue(int position) const {
    // The ends are the range's own numbers, not a sum that misses them.
    if (position >= maximum()) return maximum_;
    if (position <= 0) return minimum_;
    if (step_ > 0) return std::min(maximum_, minimum_ + position * step_);
    return minimum_ + (maximum_ - minimum_) * position / maximum();
}

int SettingSlider::toPosition(double value) const {
    // Rounding NaN or infinity to an integer has no defined result, so such values show at the
    // left end.
    if (!std::isfinite(value)) return 0;
    const double clamped = std::clamp(value, minimum_, maximum_);
    const double span = step_ > 0 ? step_ : (maximum_ - minimum_) / maximum();
    return int(std::lround((clamped - minimum_) / span));
}

// Hides QSlider::value(), which is the bare position. It reads back the step shown: after
// setValue(7) on 0 to 10 by 3, this gives 6.
double SettingSlider::value() const {
    return toValue(QSlider::value());
}

void SettingSlider::setValue(double value) {
    // valueChanged runs inside the QSlider::setValue call, so the flag has to cover just that call
    // to keep `moved` quiet.
    showing_ = true;
    QSlider::setValue(toPosition(value));
    showing_ = false;
}

QSize SettingSlider::sizeHint() const {
    return QSize(160, int(kKnob + 2 * kRing));
}

void SettingSlider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QSlider::mousePressEvent(event);
    // The base handler is skipped for the left button, so the pressed state is set here; move and
    // release rely on it to recognise a drag.
    setSliderDown(true);
    QSlider::setValue(positionAt(*this, event->position().x()));
    event->accept();
}

void SettingSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseMoveEvent(event);
    // positionAt clamps, so dragging past either end holds the handle there.
    QSlider::setValue(positionAt(*this, event->position().x()));
    event->accept();
}

void SettingSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!isSliderDown()) return QSlider::mouseReleaseEvent(event);
    setSliderDown(false);
    event->accept();
}

void SettingSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0;
    // The same limits as in positionAt, so the knob's centre is drawn where a click put it, to the
    // nearest position.
    const qreal left = kKnob / 2 + kRing;
    const qreal right = width() - kKnob / 2 - kRing;
    const qreal fraction = maximum() > 0 ? double(QSlider::value()) / maximum() : 0;
    const qreal x = left + (right - left) * fraction;
    const QRectF track(left, mid - kTrack / 2, right - left, kTrack);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(0.14));
    p.drawRoundedRect(track, kTrack / 2, kTrack / 2);
    p.setBrush(isEnabled() ? tint() : Theme::white(0.3));
    p.drawRoundedRect(QRectF(left, track.top(), x - left, kTrack), kTrack / 2, kTrack / 2);
    const QRectF knob(x - kKnob / 2, mid - kKnob / 2, kKnob, kKnob);
    p.setBrush(Theme::black(0.3));
    // The shadow is the knob's own circle one pixel lower, drawn first so that only its lower edge
    // shows.
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Theme::white(0.97));
    p.drawEllipse(knob);
    if (hasFocus()) {
        p.setPen(QPen(Theme::withOpacity(tint(), 0.8), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(knob.adjusted(-2, -2, 2, 2));
    }
}

}  // namespace ordivo
