/*
 * Keeps widgets only for the rows near the viewport of a scrolling grid. New keys, a resize and a
 * scroll all lead to layoutTiles(), which works out the geometry afresh, reuses the tiles whose
 * keys are still near, makes the missing ones through the callback and drops the rest.
 */
#include "captures/shelf/tile_grid.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace ordivo {

TileGrid::TileGrid(int tileHeight, Make make, QWidget* parent)
    : QScrollArea(parent), tileHeight_(tileHeight), make_(std::move(make)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutTiles() sets the content's size itself, since there is no layout to derive it from.
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    setWidget(content);
    setAttribute(Qt::WA_TranslucentBackground);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
}

int TileGrid::columns() const {
    const int width = viewport()->width() - 2 * margin;
    // The added gap makes up for the last column having none after it: a viewport of 400 gives
    // (396 + 10) / 130 = 3 columns. A very narrow one still gets 1, which keeps the divisions in
    // layoutTiles() valid.
    return std::max(1, (width + gap) / (minimumColumn + gap));
}

void TileGrid::setKeys(const QStringList& keys) {
    if (keys == keys_) return;
    keys_ = keys;
    layoutTiles();
}

void TileGrid::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    layoutTiles();
}

void TileGrid::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    layoutTiles();
}

void TileGrid::layoutTiles() {
    const int cols = columns();
    const int width = viewport()->width();
    // Rounds up, so 7 keys in 3 columns take 3 rows.
    const int rows = (static_cast<int>(keys_.size()) + cols - 1) / cols;
    const int height = rows > 0 ? 2 * margin + rows * tileHeight_ + (rows - 1) * gap : 0;
    widget()->resize(width, std::max(height, viewport()->height()));
    const double column = (width - 2.0 * margin - (cols - 1) * gap) / cols;
    // Read after the resize above, because a shorter content can pull the scroll position back.
    const int top = verticalScrollBar()->value();
    const int pitch = tileHeight_ + gap;
    const int firstRow = std::max(0, (top - margin) / pitch - 1);
    const int lastRow = std::min(rows - 1, (top + viewport()->height()) / pitch + 1);

    QHash<QString, QWidget*> kept;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int i = row * cols + col;
            if (i >= keys_.size()) break;
            const QString& key = keys_.at(i);
            // Taking reused tiles out of tiles_ leaves there just those that are no longer wanted.
            // Keys need to be distinct, as the map holds one widget for each.
            QWidget* tile = tiles_.take(key);
            if (!tile) tile = make_(key, widget());
            // Each offset is rounded from the fractional width, so errors don't add up: at 400
            // wide, 3 columns of 125.33 start at 2, 137 and 272.
            const int x = margin + static_cast<int>(col * (column + gap));
            tile->setGeometry(x, margin + row * pitch, static_cast<int>(column), tileHeight_);
            tile->show();
            kept.insert(key, tile);
        }
    }
    // Later: a tile may be gone because of its own click (a rename, the trash).
    for (QWidget* gone : std::as_const(tiles_)) {
        gone->hide();
        gone->deleteLater();
    }
    tiles_ = kept;
}

}  // namespace ordivo
