#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "engine/window_index.h"

class QLabel;

namespace ordivo {

class WindowCatalog;
class WindowGrid;

// The content of the edge drawer: a header with the number of windows and
// the drawer's key, over the searchable window grid, on tinted glass.
class WindowDrawerView : public QWidget {
    Q_OBJECT
  public:
    static constexpr qreal minCardWidth = 190;
    static constexpr int padding = 14;
    static constexpr int spacing = 10;
    static constexpr qreal glassRadius = 22;

    struct Callbacks {
        std::function<void(const WindowIndex::Item&)> pick;  // a card was chosen
        std::function<void()> dismiss;                       // Escape in the grid
        std::function<void()> typing;                        // the query changed
    };

    explicit WindowDrawerView(Callbacks callbacks, QWidget* parent = nullptr);

    // Shows the catalog's windows and their number, now and as they change.
    void follow(WindowCatalog& catalog);
    // Shows these windows and pictures: what following a catalog does.
    void setWindows(QList<WindowIndex::Item> items, QHash<std::uint32_t, QImage> previews);

    WindowGrid* grid() const { return grid_; }
    // The number of windows shown in the header.
    QString countText() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QWidget* makeHeader();

    WindowGrid* grid_;
    QLabel* count_ = nullptr;
};

}  // namespace ordivo
