#pragma once

#include <QIcon>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "app/model/workspace_model.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/tween.h"

class QPainter;

namespace ordivo {

// One slot as its tile on the grid canvas: the slot, its number, and the
// animated looks of its states. The canvas owns one per slot id, so hover
// and the other states follow the slot when slots are reordered, and paints
// it; the tile takes no input of its own.
class SlotTile {
  public:
    static constexpr qreal cornerRadius = 20;
    static constexpr qreal badgeSide = 60;
    static constexpr qreal stackSpacing = 12;
    static constexpr qreal iconSide = 28;
    static constexpr qreal menuInset = 12;
    static constexpr qreal menuSide = 34;

    // `repaint` runs whenever an animated value steps.
    SlotTile(QObject* owner, const std::function<void()>& repaint);

    const Slot& slot() const { return slot_; }
    int number() const { return number_; }
    void setSlot(const Slot& slot, int number);

    // Where the tile stands: `target` in canvas coordinates; a tile placed
    // for the first time, or told not to animate, stands there at once.
    void place(const QRectF& target, bool animate);
    // The rectangle drawn now, before any drag displacement.
    QRectF rect() const { return rect_.value(); }
    QRectF targetRect() const { return rect_.target(); }
    // Stands at `rect` at once (a tile that follows the pointer).
    void standAt(const QRectF& rect) { rect_.jumpTo(rect); }

    void setHovered(bool on);
    void setSelected(bool on);
    void setTarget(bool on);
    void setLifted(bool on);
    bool hovered() const { return hovered_; }
    bool selected() const { return selected_; }
    bool isTarget() const { return target_; }
    bool lifted() const { return lifted_; }
    bool highlighted() const { return target_ || selected_ || lifted_; }

    // The tile's outline, which is also where it takes the pointer.
    QPainterPath shape() const;

    // The animations, for tests that step them.
    Tween<double>& hoverTween() { return hover_; }
    Tween<double>& highlightTween() { return highlight_; }
    Tween<double>& targetTween() { return targetLook_; }
    Tween<QRectF>& rectTween() { return rect_; }

    // The badge's content: the symbol of a companion slot, otherwise none
    // (the number is shown).
    static QString companionSymbol(const Slot& slot);
    // The hint under the icons while the pointer is over a tile in grid mode.
    static QString hint();

    // The glass's light layers (glow, sheen, rim), blended from the untinted
    // to the tinted look as `highlight` goes from 0 to 1.
    static void paintGlassOver(QPainter& painter, const QRectF& r, Shape shape, const QColor& tint,
                               double highlight);

    // What stands for the desktop under the canvas where nothing blends the
    // panel with it: the translucent scrim, lines and fills turn into the
    // opaque colours they take over this dark.
    static QColor opaqueBackdrop();

    // Draws the tile; grid mode adds glass and the hover looks. Without a
    // compositing manager its lines and the drop target's fill are opaque.
    void paint(QPainter& painter, bool gridMode, const Look::Palette& palette) const;

  private:
    void paintSurface(QPainter& painter, const QRectF& r, bool gridMode,
                      const Look::Palette& palette) const;
    void paintTargetFill(QPainter& painter, const QRectF& r, bool gridMode, bool composited,
                         const Look::Palette& palette) const;
    void paintContent(QPainter& painter, const QRectF& r, bool gridMode,
                      const Look::Palette& palette) const;
    void paintBadge(QPainter& painter, const QRectF& r, double s,
                    const Look::Palette& palette) const;

    Slot slot_;
    int number_ = 0;
    QList<QIcon> icons_;
    bool hovered_ = false, selected_ = false, target_ = false, lifted_ = false;
    bool placed_ = false;
    Tween<double> hover_;
    Tween<double> highlight_;
    Tween<double> targetLook_;
    Tween<double> lift_;
    Tween<QRectF> rect_;
};

}  // namespace ordivo
