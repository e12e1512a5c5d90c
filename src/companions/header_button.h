#pragma once

#include <QString>
#include <QWidget>
#include <functional>

#include "style/hover_button.h"

namespace ordivo {

// The small round icon button of panel headers: a symbol on a circle that
// shows only under the pointer. `help` is the tooltip and the accessible
// name; a click runs the action.
class HeaderButton : public HoverButton {
    Q_OBJECT
  public:
    static constexpr int width = 24;
    static constexpr int height = 22;
    static constexpr qreal glyphPoints = 11;

    HeaderButton(const QString& symbol, const QString& help, std::function<void()> action,
                 QWidget* parent = nullptr);

    QString symbol() const { return symbol_; }
    void setSymbol(const QString& symbol);

    // The symbol's colour and the circle's white opacity at a hover amount.
    static QColor symbolColor(double hover);
    static double circleOpacity(double hover);

    QSize sizeHint() const override { return QSize(width, height); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString symbol_;
};

}  // namespace ordivo
