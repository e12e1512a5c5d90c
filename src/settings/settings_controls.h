#pragma once

#include <QAbstractButton>
#include <QSlider>
#include <QString>
#include <QWidget>

#include "platform/defaults.h"
#include "style/tween.h"

class QLabel;

namespace ordivo {

// The controls the settings cards share: a switch with its two-line label,
// and a slider over a range of real numbers. Both take the current accent
// palette's accent colour as their tint and follow a change of palette.

// A text in one of the settings' inks, at a size in points.
QLabel* settingsLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& ink,
                      QWidget* parent = nullptr);

// The switch itself: a capsule that fills with the tint when on, and a knob
// that slides across.
class GlassSwitch final : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int width = 38;
    static constexpr int height = 22;

    explicit GlassSwitch(QWidget* parent = nullptr);
    // 0 off → 1 on, as drawn now.
    double position() const { return position_.value(); }
    QVariantAnimation& transition() const { return position_.animation(); }

    QSize sizeHint() const override { return QSize(width, height); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;

  private:
    Tween<double> position_;
    bool flipping_ = false;
};

// A settings switch: the title (13 pt, medium, primary ink) over an optional
// caption (11.5 pt, tertiary ink) that wraps, and the switch at the right.
// Bound to a Boolean user default: it shows the stored value (the key's
// default when missing or not a Boolean), follows every change of it, and
// stores each flip at once.
class SettingSwitch final : public QWidget {
    Q_OBJECT
  public:
    SettingSwitch(const QString& title, const QString& caption, const DefaultsKey<bool>& key,
                  QWidget* parent = nullptr);

    GlassSwitch* control() const { return switch_; }
    QString title() const;
    bool isOn() const;

  private:
    void sync();

    DefaultsKey<bool> key_;
    QLabel* title_;
    GlassSwitch* switch_;
};

// A horizontal slider over [minimum, maximum] in steps of `step`, or
// continuous (step 0). Moving it emits `moved` with the new value;
// `setValue` shows a value without emitting.
class SettingSlider final : public QSlider {
    Q_OBJECT
  public:
    SettingSlider(double minimum, double maximum, double step, QWidget* parent = nullptr);

    double value() const;
    // Shows `value`, clamped to the range and put on the nearest step.
    void setValue(double value);
    double minimumValue() const { return minimum_; }
    double maximumValue() const { return maximum_; }
    double step() const { return step_; }

    QSize sizeHint() const override;

  Q_SIGNALS:
    void moved(double value);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    double toValue(int position) const;
    int toPosition(double value) const;

    double minimum_;
    double maximum_;
    double step_;
    bool showing_ = false;
};

}  // namespace ordivo
