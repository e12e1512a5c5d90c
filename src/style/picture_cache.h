#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <functional>

class QPainter;

namespace ordivo {

// Pictures of the parts of a surface that stay the same from one paint to
// the next (blurred shadows, the glass layers), made once at the device's
// pixel scale and drawn again from memory. A repaint then costs a copy of
// the exposed pixels instead of a blur and a stack of gradients, which keeps
// a hover animation inside a glass bar from repainting the bar.
//
// Two small caches, each bounded in bytes and dropping the least recently
// used picture first. Every value that decides a picture's pixels is part of
// its key; both are emptied when the look's palette or glass setting changes,
// since most of what they hold is then stale.
namespace PictureCache {

enum class Kind { Shadow, Layer };

// How many pictures of each kind were made (not found) since the start, for
// tests and the benchmark.
struct Counts {
    int shadows = 0;
    int layers = 0;
};
Counts counts();
// The bytes of the pictures kept now, both kinds together.
qsizetype keptBytes();
// The budgets follow the surfaces on screen, `shownBytes` being their
// pixels' size: the layers may keep three times that (the glass behind and
// over a surface, and the glass of its parts), the shadows as much as it,
// each between a floor that keeps the pictures of small surfaces shown
// again and again and a ceiling. The least recently used pictures go first
// when a budget shrinks.
void followShown(qsizetype shownBytes);
// The budget of each kind now, in bytes.
qsizetype budget(Kind kind);
void clear();

// Everything that decides a picture's pixels, as bytes.
class Key {
  public:
    explicit Key(const char* what) : bytes_(what) {}
    Key& add(double value);
    Key& add(const QColor& color);
    Key& add(const QSizeF& size);
    // The path's outline relative to its bounding box: the same shape
    // anywhere gives the same key.
    Key& add(const QPainterPath& path);
    const QByteArray& bytes() const { return bytes_; }

  private:
    QByteArray bytes_;
};

// Where a picture's pixels go: its size in device pixels and the transform
// from the painter's logical coordinates into the picture.
struct Raster {
    QSize size;
    QTransform toPicture;
    qreal scale = 1;
};

// Draws the picture of the logical rectangle `area` that `make` makes,
// taken from the cache when one with the same key was made for the same
// device scale and sub-pixel position. Only the part the painter's clip
// leaves exposed is copied.
void draw(QPainter& painter, const QRectF& area, Kind kind, const Key& key,
          const std::function<QImage(const Raster&)>& make);

// The same for pictures painted with QPainter: `render` paints in logical
// coordinates into a transparent picture.
void drawPainted(QPainter& painter, const QRectF& area, const Key& key,
                 const std::function<void(QPainter&)>& render);

}  // namespace PictureCache

}  // namespace ordivo
