#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/model/grid_navigation.h"
#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/input.h"
#include "platform/notifications.h"

namespace ordivo {

class AppState;

// The window engine: binds the windows of other applications to the slots
// of the active workspace and keeps them there. One instance, owned by
// AppState; main thread only.
class WindowManager {
  public:
    // One live window of another application. Two values are the same window
    // when both know their window number and the numbers agree; otherwise
    // when their elements are the same.
    struct Win {
        AXElement el;
        std::int32_t pid = 0;
        QString bundle;
        std::optional<std::uint32_t> id;
        bool operator==(const Win& other) const;
    };

    // One place in a slot's stack. Without a window it is a reservation: the
    // slot waits for a window of `bundle`, preferably titled `title`.
    struct Entry {
        QString bundle;
        std::optional<Win> win;
        QString title;
    };

    struct Located {
        Screen screen;
        Slot slot;
    };

    struct StripGeometry {
        Screen screen;
        Rect rect;  // accessibility coordinates; its width is the viewport
        QList<Win> wins;
        QList<double> widths;  // points
        double offset = 0;
    };

    struct StripItem {
        int index = 0;
        QString bundle;
        QString title;
        double width = 0;  // fraction of the viewport
    };

    struct StripInfo {
        QList<StripItem> items;
        QSet<int> visible;
        int focused = 0;
    };

    explicit WindowManager(AppState& state);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // --- State. Window-keyed maps use the element's hash as key.
    QHash<QUuid, double> stripOffset;
    QHash<std::size_t, double> stripWidths;
    QMap<QUuid, QList<Entry>> stacks;
    QHash<QUuid, int> active;
    std::function<void()> onChange = [] {};
    AppState& state;
    QHash<std::int32_t, std::shared_ptr<AXObserver>> observers;
    std::optional<Win> dragged;
    std::optional<Win> mouseDownWin;
    std::optional<Rect> mouseDownFrame;
    QHash<std::size_t, double> lastForced;  // main-loop seconds
    QHash<std::size_t, Rect> originalFrames;
    bool poweringOff = false;
    std::optional<QUuid> expectingTerminal;

    // --- Placement (window_manager_placement.cpp).
    Rect contentFrame(const Screen& screen, const Slot& slot, int tabs) const;
    void layout(const QUuid& slot, bool animated);
    void layoutAll();
    void layoutVisible();
    void layoutOrphans();
    std::optional<QString> layoutKey(const QUuid& slot) const;
    // The desktop rule: whether a slot may take this window.
    bool belongs(const Win& win, const QUuid& slot) const;

    // --- Observation and lifecycle (window_manager_observe.cpp).
    void start();
    void observe(const RunningApplication& app, int attempt);
    void watchWindow(const AXElement& window, AXObserver& observer);
    void handle(const QString& name, const AXElement& element);
    void windowMoved(const Win& win);
    void focusChanged(const Win& win);
    // The Win of an element: its process, that process's bundle identifier
    // (empty when none) and its window number.
    Win makeWin(const AXElement& element, std::optional<std::int32_t> pid = std::nullopt) const;

    // --- Claiming (window_manager_claim.cpp).
    void claimIfPending(const Win& win);
    void claimPending(const RunningApplication& app);
    void claimPendingFromRunningApps();

    // --- Reservations and write-back (window_manager_reserve.cpp).
    void windowDestroyed(const AXElement& element, std::int32_t pid);
    void appTerminated(std::int32_t pid, const std::optional<QString>& bundle);
    void forgetReservations(const QString& bundle, const QUuid& keep);
    void syncApps(const QUuid& slot);

    // --- Reconciling and adopting (window_manager_reconcile.cpp).
    void reconcile();
    void adoptWindows(const QUuid& slot);
    void adoptAllStrips();
    void release(const QString& app);
    void remove(const QString& app, const QUuid& slot);
    void unpark(const QList<Win>& wins, const Screen& screen);
    void removeWin(const Win& win, const QUuid& slot);
    void fixActive(const QUuid& slot);
    // Drops the entries of a slot's stack that match, keeping the front
    // window in front when it stays, then points `active` at a live entry.
    void removeEntries(const QUuid& slot, const std::function<bool(const Entry&)>& matches);
    QList<GridNavigation::Candidate> targets(std::optional<QUuid> excluding) const;

    // --- Commands and queries (window_manager_commands.cpp).
    std::optional<QUuid> slotOf(const Win& win) const;
    std::optional<Located> locate(const QUuid& slot) const;
    bool onVisibleSpace(const QUuid& slot) const;
    std::optional<QUuid> activeSlot() const;
    void assign(const Win& win, const QUuid& slot);
    void activate(const QUuid& slot, int index);
    void moveTab(const QUuid& slot, int from, int to);
    void moveFocused(GridNavigation::Direction direction);
    void freeFocused();
    void swapFocused(GridNavigation::Direction direction);

    // --- Strips (window_manager_strip.cpp, window_manager_strip_nav.cpp).
    void layoutStrip(const Screen& screen, const Slot& slot, const QList<Win>& wins, bool animated);
    void placeStrip(const Screen& screen, const Rect& rect, const QList<Win>& wins,
                    const QList<double>& widths, double offset);
    int liveIndex(const QUuid& slot, const QList<Win>& wins) const;
    double width(const Win& win, const Screen& screen) const;
    std::optional<StripGeometry> stripGeometry(const QUuid& slot) const;
    void setStripOffset(const QUuid& slot, double x);
    std::optional<StripInfo> stripInfo(const QUuid& slot) const;
    void stripStep(const QUuid& slot, int by);
    void cycleStripWidth(const QUuid& slot);
    std::optional<QUuid> stripForShortcut() const;
    std::optional<QUuid> stripSlot(Point atAX) const;
    void insertInStrip(const Win& win, const QUuid& slot, std::optional<int> index);
    bool moveInsideStrip(const Win& win, const QUuid& slot, GridNavigation::Direction direction);
    void stripMove(const QUuid& slot, int by);

    // --- Drags (window_manager_drag.cpp).
    void mouse(const InputEvent& event);
    std::optional<Win> windowUnderCursor() const;
    void updateDragPreview(const InputEvent& event);
    std::optional<QUuid> slotUnderCursor() const;
    void finishDrag(bool placing);
    void stripResized(const Win& win, const QUuid& slot, const Rect& before, const Rect& after);
    bool stripReorder(const Win& win, const QUuid& slot);
    int stripDropIndex(const QUuid& slot, const std::optional<Win>& excluding) const;
    void remember(const Win& win, std::optional<Rect> frame);
    bool restoreFrame(const Win& win, bool atCursor);

    // The layout key a screen shows now: its key, "@" and its desktop when known.
    static QString currentLayoutKey(const Screen& screen);
    // "(x, y, w, h)" with each number as the shortest double text, at least
    // one fractional digit.
    static QString describe(const Rect& rect);

  private:
    struct Strip;  // the derived numbers of one strip layout
    Strip stripNumbers(const Screen& screen, const Slot& slot, const QList<Win>& wins) const;
    // Whether window i shows enough at this offset; its visible frame (made
    // integral) and the width in view (0 or more, not rounded) on request.
    bool visibleIn(const Strip& strip, int i, double offset, Rect* visibleFrame,
                   double* visibleWidth = nullptr) const;

    std::optional<Win> focusedWin() const;
    // Brings a window to the front: its application, then the window as
    // main, then a raise. Failures are ignored.
    void bringToFront(const Win& win);
    void placeGridWindow(const Win& win, const Rect& target);
    void claim(const Win& win, const QUuid& slot, int index);
    bool oursTerminal(const Win& win) const;
    bool fitsTerminalRule(const Win& win, const QUuid& slot) const;
    std::optional<QUuid> layoutSlotUnder(const Screen& screen, Point pointer) const;
    void drop(const Win& win, const Rect& start, bool placing);
    void freeWin(const Win& win);
    void subscribe();
    bool excluded(const QString& bundle) const;
    static bool isGhostty(const QString& bundle);

    QList<std::pair<NotificationCenterKind, NotificationCenter::Token>> subscriptions_;
    std::uint64_t mouseMonitor_ = 0;
};

}  // namespace ordivo
