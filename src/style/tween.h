#pragma once

#include <QObject>
#include <QVariantAnimation>
#include <functional>

#include "style/theme.h"

namespace ordivo {

// One animated value of a view, run by a QVariantAnimation in one of the
// theme's motions. `changed` runs on every step; tests step the animation
// by setting its current time.
template <typename T>
class Tween {
  public:
    Tween(QObject* owner, T value, std::function<void()> changed)
        : value_(value), target_(value), animation_(new QVariantAnimation(owner)) {
        QObject::connect(animation_, &QVariantAnimation::valueChanged, owner,
                         [this, changed = std::move(changed)](const QVariant& v) {
                             value_ = v.value<T>();
                             if (changed) changed();
                         });
    }
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    const T& value() const { return value_; }
    const T& target() const { return target_; }
    QVariantAnimation& animation() const { return *animation_; }

    // Moves to `target` from where the value stands now; nothing when it
    // is already headed there.
    void animateTo(const T& target, const Theme::Animation& motion) {
        if (target == target_) return;
        target_ = target;
        animation_->stop();
        motion.apply(*animation_);
        animation_->setStartValue(QVariant::fromValue(value_));
        animation_->setEndValue(QVariant::fromValue(target));
        animation_->start();
    }
    // Stands at `value` at once.
    void jumpTo(const T& value) {
        animation_->stop();
        value_ = target_ = value;
    }

  private:
    T value_;
    T target_;
    QVariantAnimation* animation_;
};

}  // namespace ordivo
