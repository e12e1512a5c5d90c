#pragma once

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QWidget>

class QBoxLayout;
class QHBoxLayout;

// Small pieces the coach's views share: the tinted card, the text field on
// its well, the round step buttons and symbol labels.
namespace ordivo::FocusParts {

// Gives a layout-less container a column or row with no margins.
QBoxLayout* column(QWidget* widget, int spacing);
QBoxLayout* row(QWidget* widget, int spacing);
// A column of its own inside `parent`: the part of a view that is rebuilt.
// Being a layout and no widget, it leaves the glow of a button in it
// unclipped.
QBoxLayout* section(QBoxLayout* parent, int spacing);
// Removes every item of a layout; its widgets go once the current event is
// over (a button may be clearing the view that holds it).
void clear(QBoxLayout* layout);

// The raised card of the plan and the week: tinted with the warning colour,
// with a soft shadow below it (the widget keeps room for it).
class Tile : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kShadowRoom = 12;
    explicit Tile(int padding, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// A one-line field without a border on a rounded well, 40 pt high.
class Field : public QWidget {
    Q_OBJECT
  public:
    explicit Field(const QString& placeholder, QWidget* parent = nullptr);
    QLineEdit* edit() const { return edit_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QLineEdit* edit_;
};

// A symbol in its own colour, centred in a square; with `well`, on a round
// well: the step buttons of the planner.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
  public:
    SymbolButton(const QString& symbol, double points, int side, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    double points_;
    int side_;
};

// A button without chrome: a symbol and a text in secondary ink.
class LinkButton : public QAbstractButton {
    Q_OBJECT
  public:
    LinkButton(const QString& symbol, const QString& text, double points,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
    double points_;
};

// A text cut with an ellipsis to the width it is given, on one line or,
// wrapped at word boundaries, on at most `maxLines` of them.
class ElidedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return full_; }
    void setMaxLines(int lines);
    QSize minimumSizeHint() const override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void elide();
    QString full_;
    int maxLines_ = 1;
};

// A small turning arc: work under way.
class Spinner : public QWidget {
    Q_OBJECT
  public:
    explicit Spinner(int side = 14, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double turn_ = 0;
};

// A symbol in tertiary ink, centred in a frame 16 pt wide.
QWidget* symbolLabel(const QString& symbol, double points);

// A row of buttons sharing the width equally.
QBoxLayout* buttonRow(const QList<QAbstractButton*>& buttons, int spacing = 8);

}  // namespace ordivo::FocusParts
