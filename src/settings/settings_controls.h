#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <functional>

#include "settings/setting_switch.h"

class QLineEdit;
class QPainter;
class QRectF;

namespace ordivo {

// A chromeless button: a symbol in its own colour, centred in a square,
// with a help text that also names it for accessibility.
// The ring around a control that has the keyboard, in the accent colour.
void paintFocusRing(QPainter& painter, const QRectF& bounds, qreal radius);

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
