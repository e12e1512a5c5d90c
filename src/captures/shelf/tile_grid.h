#pragma once

#include <QHash>
#include <QScrollArea>
#include <QStringList>
#include <functional>

namespace ordivo {

// The shelf's scrolling grid of tiles: adaptive columns at least 120 points
// wide, 10 points apart, a 2-point margin, no scroll bars. Only the tiles of
// the rows in view (and one row either side) exist; a tile is made when its
// row scrolls in and deleted when it scrolls out, so a long list costs what
// the screen shows.
class TileGrid final : public QScrollArea {
    Q_OBJECT
  public:
    using Make = std::function<QWidget*(const QString& key, QWidget* parent)>;

    static constexpr int minimumColumn = 120;
    static constexpr int gap = 10;
    static constexpr int margin = 2;

    TileGrid(int tileHeight, Make make, QWidget* parent = nullptr);

    // The tiles by key, in order. Tiles whose key stays keep their widget.
    void setKeys(const QStringList& keys);
    const QStringList& keys() const { return keys_; }
    // The tiles that exist now, by key.
    const QHash<QString, QWidget*>& tiles() const { return tiles_; }
    int columns() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void layoutTiles();

    int tileHeight_;
    Make make_;
    QStringList keys_;
    QHash<QString, QWidget*> tiles_;
};

}  // namespace ordivo
