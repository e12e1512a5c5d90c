/*
 * Shows one screen's slots as tiles over the desktop and turns the pointer's input into selections
 * and swaps. The tiles are painted by the canvas, while the divider handles, companion menus and
 * accessible elements are child widgets kept in place over them. refresh() brings these in line
 * with AppState after its signals, after a resize and around a tile's drag. A press is kept in
 * press_ and ends as a click, or as a drag once it has travelled far enough. During a drag moving_
 * names the tile, which the canvas then neither places nor paints: LiftLayer draws it on top.
 */
#include "app/editor/grid_canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSet>

#include "app/app_state.h"
#include "app/editor/canvas_logic.h"
#include "app/editor/companion_menu.h"
#include "app/editor/divider_handle.h"
#include "platform/desktop_contrast.h"
#include "platform/platform.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo {

// The tile being dragged, drawn above everything else on the canvas (the
// other tiles' controls included); it takes no pointer.
class GridCanvas::LiftLayer : public QWidget {
  public:
    explicit LiftLayer(GridCanvas* canvas) : QWidget(canvas), canvas_(canvas) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        // Outside a drag the layer stays empty. During one it draws the tile that the canvas
        // leaves out of its own painting.
        if (!canvas_->moving_) return;
        if (SlotTile* tile = canvas_->tile(*canvas_->moving_)) {
            QPainter painter(this);
            tile->paint(painter, canvas_->gridMode(), Look::shared().palette());
        }
    }

  private:
    GridCanvas* canvas_;
};

GridCanvas::GridCanvas(AppState& state, const QString& screenKey, QWidget* parent)
    : QWidget(parent),
      state_(state),
      screenKey_(screenKey),
      // The system's reduce-transparency setting is, on Linux, the desktop's
      // high-contrast one where it publishes one (GNOME); elsewhere it is off.
      reduceTransparency_(desktopHighContrast(Platform::current().tools())),
      liftLayer_(new LiftLayer(this)) {
    // Without tracking, moves would arrive only while a button is down, and the hover would not
    // follow the pointer.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    Look::shared().watch(this);
    Look::shared().watch(liftLayer_);
    for (auto signal :
         {&AppState::modeChanged, &AppState::screensChanged, &AppState::libraryChanged,
          &AppState::dropTargetChanged, &AppState::selectedSlotsChanged}) {
        connect(&state_, signal, this, &GridCanvas::refresh);
    }
    refresh();
}

GridCanvas::~GridCanvas() = default;

const Screen* GridCanvas::shownScreen() const {
    for (const Screen& s : state_.screens()) {
        if (s.key == screenKey_) return &s;
    }
    return nullptr;
}

bool GridCanvas::gridMode() const {
    return state_.mode() == AppState::Mode::grid;
}

void GridCanvas::setReduceTransparency(bool on) {
    reduceTransparency_ = on;
    update();
}

// Null for a slot without an entry, as when the layout changed during a drag.
SlotTile* GridCanvas::tile(const QUuid& slot) const {
    const auto it = entries_.find(slot);
    return it == entries_.end() ? nullptr : it->second.tile.get();
}

QList<DividerHandle*> GridCanvas::handles() const {
    // The handles are a pool, so the hidden spares are left out. The test is for being hidden, not
    // for being visible, so it also works before the canvas itself is shown.
    QList<DividerHandle*> shown;
    for (DividerHandle* handle : handles_) {
        if (!handle->isHidden()) shown.append(handle);
    }
    return shown;
}

QWidget* GridCanvas::accessibleElement(const QUuid& slot) const {
    const auto it = entries_.find(slot);
    return it == entries_.end() ? nullptr : it->second.element;
}

QWidget* GridCanvas::companionControl(const QUuid& slot) const {
    const auto it = entries_.find(slot);
    if (it == entries_.end() || !it->second.menu || it->second.menu->isHidden()) return nullptr;
    return it->second.menu;
}

// The tiles come first, because syncControls() reads each tile's slot and lifted state. The lift
// layer is raised last: handles, menus and elements created on the way would otherwise lie above
// it. If the screen or its layout is missing, everything is cleared.
void GridCanvas::refresh() {
    const Screen* screen = shownScreen();
    const std::optional<ScreenLayout> layout = state_.layout(screenKey_);
    if (!screen || !layout) {
        clear();
    } else {
        syncTiles(*layout, *screen);
        syncHandles(*layout, *screen);
        syncControls();
    }
    liftLayer_->setGeometry(rect());
    liftLayer_->raise();
    update();
    liftLayer_->update();
}

void GridCanvas::clear() {
    for (auto& [id, entry] : entries_) {
        // The entry owns its tile through a smart pointer, but the menu and the element are plain
        // pointers to child widgets. They are deleted by hand, or they would stay on the canvas
        // after their entry is gone.
        delete entry.menu;
        delete entry.element;
    }
    entries_.clear();
    order_.clear();
    for (DividerHandle* handle : handles_) handle->hide();
    // A drag or press under way is dropped with the tiles, so later pointer events do not refer to
    // a slot that has gone.
    moving_.reset();
    press_.reset();
}

// Matches the entries to the layout by slot id, so a tile keeps its state when its slot moves or
// changes number. order_ is rebuilt in the layout's order, which is both the painting order and
// the numbering from 1.
void GridCanvas::syncTiles(const ScreenLayout& layout, const Screen& screen) {
    const double gap = state_.gap();
    QSet<QUuid> seen;
    order_.clear();
    for (qsizetype i = 0; i < layout.slots.size(); ++i) {
        const Slot& slot = layout.slots[i];
        seen.insert(slot.id);
        order_.append(slot.id);
        Entry& entry = entries_[slot.id];
        if (!entry.tile) {
            // The tile is no widget and cannot repaint itself. Its callback repaints both surfaces
            // that may draw it and moves the child widgets that follow its rectangle.
            entry.tile = std::make_unique<SlotTile>(this, [this] {
                update();
                liftLayer_->update();
                placeControls();
            });
        }
        // A widget that draws nothing and takes no pointer; it gives assistive tools a named
        // element where the tile is painted.
        if (!entry.element) {
            entry.element = new QWidget(this);
            entry.element->setAttribute(Qt::WA_TransparentForMouseEvents);
            entry.element->show();
        }
        entry.element->setAccessibleName(
            QString::asprintf("Casilla %lld", static_cast<long long>(i + 1)));
        SlotTile& tile = *entry.tile;
        tile.setSlot(slot, int(i + 1));
        // The dragged tile follows the pointer, wherever its slot now is.
        if (moving_ != slot.id) {
            tile.place(CanvasLogic::tileRect(screen, slot.rect, gap), isVisible());
        }
        tile.setSelected(state_.selectedSlots().contains(slot.id));
        tile.setTarget(state_.dropTarget() == slot.id);
        tile.setLifted(moving_ == slot.id);
    }
    // Entries whose slot is no longer in the layout go, with their child widgets. erase() returns
    // the next position, so the loop advances by itself only when it keeps an entry.
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        delete it->second.menu;
        delete it->second.element;
        it = entries_.erase(it);
    }
}

void GridCanvas::syncHandles(const ScreenLayout& layout, const Screen& screen) {
    const QList<ScreenLayout::Divider> dividers =
        gridMode() && !moving_ ? layout.dividers() : QList<ScreenLayout::Divider>();
    while (handles_.size() < dividers.size()) handles_.append(new DividerHandle(state_, this));
    for (qsizetype i = 0; i < handles_.size(); ++i) {
        if (i < dividers.size()) {
            handles_[i]->set(dividers[i], screen, QSizeF(size()));
            handles_[i]->show();
        } else {
            handles_[i]->hide();
        }
    }
}

void GridCanvas::syncControls() {
    for (auto& [id, entry] : entries_) {
        const SlotTile& tile = *entry.tile;
        // The menu belongs to slots in tabs mode and goes away while its tile is lifted. It is
        // created when first needed and merely hidden afterwards.
        const bool shown =
            gridMode() && !tile.lifted() && tile.slot().mode == SlotMode(SlotMode::tabs);
        if (shown && !entry.menu) entry.menu = new CompanionMenu(state_, id, this);
        if (entry.menu) entry.menu->setVisible(shown);
    }
    placeControls();
}

void GridCanvas::placeControls() {
    // Centred where a 34-point control stands 12 points in from the tile's
    // top-right corner; a control that asks for more room grows around that.
    for (const auto& [id, entry] : entries_) {
        entry.element->setGeometry(entry.tile->rect().toRect());
        if (!entry.menu || entry.menu->isHidden()) continue;
        QSize size = entry.menu->sizeHint();
        // A menu without a usable size hint gets the standard square.
        if (!size.isValid() || size.isEmpty()) size = QSize(34, 34);
        const QRectF r = entry.tile->rect();
        const qreal half = SlotTile::menuSide / 2;
        // For a tile with its right edge at 500 and its top at 100, the centre is (500 - 12 - 17,
        // 100 + 12 + 17) = (471, 129). A 34-point menu then covers 454 to 488 across, 12 points
        // from the edge.
        const QPointF centre(r.right() - SlotTile::menuInset - half,
                             r.top() + SlotTile::menuInset + half);
        entry.menu->setGeometry(
            QRectF(centre - QPointF(size.width(), size.height()) / 2, QSizeF(size)).toRect());
    }
}

std::optional<QUuid> GridCanvas::tileAt(QPointF point) const {
    // Runs backwards through the painting order, so where gliding tiles overlap the one drawn on
    // top is found. The tile's shape decides, not its bounding rectangle.
    for (qsizetype i = order_.size() - 1; i >= 0; --i) {
        if (entries_.at(order_[i]).tile->shape().contains(point)) return order_[i];
    }
    return std::nullopt;
}

void GridCanvas::hoverAt(std::optional<QPointF> point) {
    // No point means the pointer has left, and no tile is then hovered. At most one tile is
    // hovered afterwards, and tiles whose state stays the same are not touched.
    const std::optional<QUuid> over = point ? tileAt(*point) : std::nullopt;
    for (auto& [id, entry] : entries_) {
        const bool on = over == id;
        if (entry.tile->hovered() != on) entry.tile->setHovered(on);
    }
}

void GridCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (gridMode()) {
        const QColor scrim = Theme::black(CanvasLogic::scrimOpacity(reduceTransparency_));
        // Where nothing blends the panel with the desktop, a translucent scrim
        // would fall outside the window's outline and leave the tiles afloat.
        painter.fillRect(rect(), Platform::current().compositor().composited()
                                     ? scrim
                                     : opaqueOver(scrim, SlotTile::opaqueBackdrop()));
    }
    const Look::Palette& palette = Look::shared().palette();
    for (const QUuid& id : std::as_const(order_)) {
        // The dragged tile is skipped here because LiftLayer paints it; otherwise it would appear
        // twice.
        if (id != moving_) entries_.at(id).tile->paint(painter, gridMode(), palette);
    }
    const QList<DividerHandle*> shown = handles();
    for (const DividerHandle* handle : shown) handle->paintBar(painter, palette);
    for (const DividerHandle* handle : shown) handle->paintGrip(painter, palette);
}

void GridCanvas::resizeEvent(QResizeEvent*) {
    refresh();
}

void GridCanvas::mousePressEvent(QMouseEvent* event) {
    if (!gridMode() || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The tile is fixed at the press. A click or a drag acts on that one, even if the pointer is
    // over another when the button is released.
    press_ = Press{event->position(), tileAt(event->position())};
}

void GridCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    if (press_ && press_->tile && (event->buttons() & Qt::LeftButton)) {
        const QPointF travel = at - press_->at;
        // Travel is the straight distance from the press. Once the drag has begun the threshold no
        // longer counts, so moving back to the start does not interrupt it.
        if (moving_ || std::hypot(travel.x(), travel.y()) >= CanvasLogic::kMoveThreshold) {
            dragTile(at);
            return;
        }
    }
    hoverAt(at);
}

void GridCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (!press_ || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    if (moving_) {
        endMove();
    } else {
        click(event->modifiers());
    }
    press_.reset();
}

void GridCanvas::leaveEvent(QEvent*) {
    if (!moving_) hoverAt(std::nullopt);
}

void GridCanvas::click(Qt::KeyboardModifiers modifiers) {
    // A click beside the tiles empties the selection, with or without Shift.
    if (!press_->tile) {
        state_.setSelectedSlots({});
        return;
    }
    state_.setSelectedSlots(CanvasLogic::selectionAfterClick(
        state_.selectedSlots(), *press_->tile, modifiers.testFlag(Qt::ShiftModifier)));
}

void GridCanvas::dragTile(QPointF point) {
    const QUuid id = *press_->tile;
    SlotTile* moved = tile(id);
    if (!moved) return;
    const bool starting = !moving_;
    // Set before the refresh below: syncTiles() then leaves the tile where the pointer holds it,
    // and syncHandles() hides the dividers.
    moving_ = id;
    moveOffset_ = point - press_->at;
    const std::optional<ScreenLayout> layout = state_.layout(screenKey_);
    const Screen* screen = shownScreen();
    std::optional<QUuid> target;
    if (layout && screen) {
        const double gap = state_.gap();
        // The tile's resting place is worked out again from its slot at each move, and the whole
        // travel since the press is added, so rounding does not pile up. Pressed at (200, 200) and
        // now at (260, 180), the offset is (60, -20); a tile centred at (400, 300) looks for its
        // target from (460, 280), not from the pointer.
        const QRectF home = CanvasLogic::tileRect(*screen, moved->slot().rect, gap);
        moved->standAt(home.translated(moveOffset_));
        target = CanvasLogic::dropTargetAt(*layout, *screen, gap, id, home.center() + moveOffset_);
    }
    if (starting) {
        // The handles step aside and the tile rises above the rest.
        moved->setLifted(true);
        refresh();
    }
    // Runs on each move; without a target it clears the previous one, so releasing there swaps
    // nothing.
    state_.setDropTarget(target);
    update();
    liftLayer_->update();
}

// The target is read first and cleared last. moving_ is still set while the swapped layout is
// stored, so a refresh caused by that leaves the dragged tile alone. The refresh after the reset
// then places it, lowers it and brings the handles back.
void GridCanvas::endMove() {
    const QUuid moved = *moving_;
    if (const std::optional<QUuid> target = state_.dropTarget()) {
        if (std::optional<ScreenLayout> layout = state_.layout(screenKey_)) {
            layout->swap(moved, *target);
            state_.setLayout(*layout, true);
        }
    }
    // The tile glides back to its place, or into its new one.
    moving_.reset();
    moveOffset_ = QPointF();
    refresh();
    state_.setDropTarget(std::nullopt);
}

}  // namespace ordivo
