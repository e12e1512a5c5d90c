#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;

namespace ordivo {

// The switch of a settings row: a small capsule track, filled with the
// current palette's accent while on, with a round knob. Clicking flips it
// and emits `toggled`; the owner writes the setting and sets the state it
// then reads back.
class SwitchTrack : public QAbstractButton {
    Q_OBJECT
  public:
    static constexpr int trackWidth = 38;
    static constexpr int trackHeight = 22;

    explicit SwitchTrack(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(trackWidth, trackHeight); }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A settings switch with its label: a title (13 pt, medium, primary ink)
// over an optional caption (11.5 pt, tertiary ink) that wraps and is never
// cut, and the switch at the trailing edge. `onChange` runs with the new
// value when the user flips it; the owner then sets what it stored.
class SettingSwitch : public QWidget {
    Q_OBJECT
  public:
    SettingSwitch(const QString& title, const QString& caption, std::function<void(bool)> onChange,
                  QWidget* parent = nullptr);

    bool isOn() const;
    void setOn(bool on);
    void setCaption(const QString& caption);
    QString title() const;
    QString caption() const;
    SwitchTrack* track() const { return track_; }
    // Flips it as a click would.
    void click();

  private:
    QLabel* title_;
    QLabel* caption_;
    SwitchTrack* track_;
    std::function<void(bool)> onChange_;
};

// A chromeless button: a symbol in its own colour, centred in a square,
// with a help text that also names it for accessibility.
class PlainSymbolButton : public QAbstractButton {
    Q_OBJECT
  public:
    PlainSymbolButton(const QString& symbol, qreal points, const QColor& color, int side,
                      QWidget* parent = nullptr);
    void setSymbol(const QString& symbol, const QColor& color);
    QString symbol() const { return symbol_; }
    QColor color() const { return color_; }
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    qreal points_;
    QColor color_;
    int side_;
};

// A one-line text field without a border on a rounded well.
class WellField : public QWidget {
    Q_OBJECT
  public:
    WellField(const QString& placeholder, qreal points, QFont::Weight weight, qreal radius,
              int height, int horizontalPadding, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLineEdit* edit_;
    qreal radius_;
};

// A label in the system font whose text wraps onto as many lines as it needs.
QLabel* makeWrappedLabel(const QString& text, qreal points, QFont::Weight weight,
                         const QColor& color, QWidget* parent);

}  // namespace ordivo
