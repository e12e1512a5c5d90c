#pragma once

#include <QList>
#include <QRadialGradient>
#include <QSize>
#include <QString>
#include <QWidget>

#include "style/look.h"

class QLabel;
class QScrollArea;

namespace ordivo {

class AppState;

// The whole settings window's content: a dark column 600 wide and at most
// 760 high (less on a shorter screen) that scrolls, with the header (icon, name, tagline, version),
// the eight cards and the footer, over a dark background lit by two glows of the current accent
// palette that follow a change of palette at once.
class SettingsView final : public QWidget {
    Q_OBJECT
  public:
    // The size on a screen with room for it.
    static constexpr QSize contentSize{600, 760};
    static constexpr int spacing = 18;
    static constexpr int margin = 24;

    explicit SettingsView(AppState& state, QWidget* parent = nullptr);

    // "v" and the running version, no blank between them.
    static QString versionText();
    static QString footerText();

    // The background's layers, in drawing order over the solid colour.
    static QColor baseColor();
    static QRadialGradient accentGlow(const QRectF& rect, const Look::Palette& palette);
    static QRadialGradient edgeGlow(const QRectF& rect, const Look::Palette& palette);

    QScrollArea* scrollArea() const { return scroll_; }
    QLabel* versionPill() const { return pill_; }
    // The eight cards, top to bottom.
    QList<QWidget*> cards() const { return cards_; }
    QLabel* footer() const { return footer_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* makeHeader();

    QScrollArea* scroll_;
    QLabel* pill_ = nullptr;
    QList<QWidget*> cards_;
    QLabel* footer_;
};

}  // namespace ordivo
