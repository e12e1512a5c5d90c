#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/defaults.h"

class QLabel;

namespace ordivo {

// A title over an optional caption: the label of a settings row. The
// caption wraps onto as many lines as it needs and is never cut.
class TwoLineLabel : public QWidget {
    Q_OBJECT
  public:
    static constexpr qreal titlePoints = 13;
    static constexpr qreal captionPoints = 11.5;

    explicit TwoLineLabel(const QString& title, const QString& caption = QString(),
                          QWidget* parent = nullptr);

    QString title() const;
    QString caption() const;
    // An empty caption hides its line.
    void setCaption(const QString& caption);

  private:
    QLabel* title_;
    QLabel* caption_;
};

// The switch itself: a capsule track, filled with the accent colour of the
// current palette while on, and a round knob at the end it stands for.
class SwitchButton : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    explicit SwitchButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {trackWidth, trackHeight}; }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// One settings switch: the two-line label, room, and the switch at the end
// of the row. `toggled` reports the user's flips only.
class SettingSwitch : public QWidget {
    Q_OBJECT
  public:
    explicit SettingSwitch(const QString& title, const QString& caption = QString(),
                           QWidget* parent = nullptr);
    // The same, with `onChange` run on every flip of the user's.
    SettingSwitch(const QString& title, const QString& caption, std::function<void(bool)> onChange,
                  QWidget* parent = nullptr);

    bool isOn() const;
    // Shows a value from outside without reporting it.
    void setOn(bool on);
    QString title() const { return label_->title(); }
    QString caption() const { return label_->caption(); }
    void setCaption(const QString& caption) { label_->setCaption(caption); }
    // Flips it as a click would, unless it is disabled.
    void click();
    TwoLineLabel* label() const { return label_; }
    SwitchButton* button() const { return button_; }

    // Shows the stored value of `key`, stores every flip at once, and follows
    // changes of the key made elsewhere.
    void bind(const DefaultsKey<bool>& key);

  Q_SIGNALS:
    void toggled(bool on);

  private:
    TwoLineLabel* label_;
    SwitchButton* button_;
};

}  // namespace ordivo
