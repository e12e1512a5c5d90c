#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "finding/file_icons.h"

class QScrollArea;

namespace ordivo {

class SwitcherModel;
class WindowCard;
class WindowCatalog;

// The switcher's panel: the model's windows as a grid of cards in list
// order on tinted glass, the highlighted one marked and kept in sight. The
// panel is sized for at most three rows; further rows scroll. A click on a
// card tells `pick` its index.
class WindowSwitcherView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int padding = 14;
    static constexpr int spacing = 8;  // between columns and between rows
    static constexpr qreal glassRadius = 24;
    // The tallest card a row takes, so that three rows fill the panel.
    static constexpr int rowHeight = 178;

    // Without a catalog the pictures come through `setPreviews`.
    WindowSwitcherView(SwitcherModel& model, WindowCatalog* catalog, int columns,
                       std::function<void(int)> pick, QWidget* parent = nullptr);
    ~WindowSwitcherView() override;

    void setPreviews(QHash<std::uint32_t, QImage> previews);
    const QList<WindowCard*>& cards() const { return cards_; }
    QScrollArea* scrollArea() const { return scroll_; }
    // The card width in a column of that width: the column's, or less where
    // a card that wide would be taller than a row.
    static int cardWidth(qreal column);

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void rebuild();
    void layoutCards();
    void selectionMoved();

    SwitcherModel& model_;
    QPointer<WindowCatalog> catalog_;
    int columns_;
    std::function<void(int)> pick_;
    FileIcons icons_;
    QHash<std::uint32_t, QImage> previews_;
    QScrollArea* scroll_;
    QWidget* area_;
    QList<WindowCard*> cards_;
};

}  // namespace ordivo
