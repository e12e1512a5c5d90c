#pragma once

#include <QSlider>
#include <QString>
#include <QWidget>

class QLabel;

namespace ordivo {

// A text in one of the settings' inks, at a size in points.
QLabel* settingsLabel(const QString& text, qreal points, QFont::Weight weight, const QColor& ink,
                      QWidget* parent = nullptr);

// Leaves the mouse wheel to the scrolled column unless `control` has the
// keyboard focus (it was clicked or reached with Tab first).
void ignoreWheelUnlessFocused(QWidget* control);

// A horizontal slider over [minimum, maximum] in steps of `step`, or
// continuous (step 0), tinted with the current palette's accent colour. Moving it emits `moved`
// with the new value; `setValue` shows a value without emitting.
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
