#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QUuid>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>

#include "app/editor/slot_tile.h"
#include "app/screens.h"

namespace ordivo {

class AppState;
class CompanionMenu;
class DividerHandle;

// The view in a screen's grid panel: every slot of the screen's layout as a
// tile where its windows stand, over a dimming scrim in grid mode, with the
// divider handles and each tile's companion control. In grid mode a click
// selects, a drag moves a slot onto another (the two swap places); in the
// other modes the panel lets the pointer through and the tiles only show
// outlines, numbers and the drop target of a window drag.
class GridCanvas : public QWidget {
    Q_OBJECT
  public:
    GridCanvas(AppState& state, const QString& screenKey, QWidget* parent = nullptr);
    ~GridCanvas() override;

    const QString& screenKey() const { return screenKey_; }

    // Reads the screen, its layout, the mode, the selection and the drop
    // target again. Runs on every change of them; the overlay calls it too.
    void refresh();

    // The system's reduce-transparency setting: a darker scrim. Read from
    // the desktop when the canvas is made.
    bool reduceTransparency() const { return reduceTransparency_; }
    void setReduceTransparency(bool on);

    // The slot whose tile is being dragged, and how far.
    std::optional<QUuid> moving() const { return moving_; }
    QPointF moveOffset() const { return moveOffset_; }

    // The tile of a slot; null when the layout has no such slot.
    SlotTile* tile(const QUuid& slot) const;
    // The handles shown now, in the order of the layout's dividers.
    QList<DividerHandle*> handles() const;
    // The accessibility element of a slot's tile.
    QWidget* accessibleElement(const QUuid& slot) const;
    // The companion control of a slot's tile while it is shown.
    QWidget* companionControl(const QUuid& slot) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    class LiftLayer;
    struct Entry {
        std::unique_ptr<SlotTile> tile;
        CompanionMenu* menu = nullptr;
        // The tile as one element for accessibility: "Casilla N" over its
        // rectangle; it takes no pointer.
        QWidget* element = nullptr;
    };

    bool gridMode() const;
    // The first listed screen with the canvas's key; none while it is detached.
    const Screen* shownScreen() const;
    // The tile under a point (the topmost whose outline holds it).
    std::optional<QUuid> tileAt(QPointF point) const;
    void syncTiles(const ScreenLayout& layout, const Screen& screen);
    void syncHandles(const ScreenLayout& layout, const Screen& screen);
    void syncControls();
    void placeControls();
    void clear();
    void hoverAt(std::optional<QPointF> point);
    void dragTile(QPointF point);
    void endMove();
    void click(Qt::KeyboardModifiers modifiers);

    AppState& state_;
    QString screenKey_;
    bool reduceTransparency_ = false;
    std::map<QUuid, Entry> entries_;
    QList<QUuid> order_;  // the layout's order
    QList<DividerHandle*> handles_;
    LiftLayer* liftLayer_;

    // The press in grid mode: on a tile (its id) or on the scrim (none).
    struct Press {
        QPointF at;
        std::optional<QUuid> tile;
    };
    std::optional<Press> press_;
    std::optional<QUuid> moving_;
    QPointF moveOffset_;
};

}  // namespace ordivo
