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
#include "app/spaces.h"
#include "platform/accessibility.h"
#include "platform/applications.h"
#include "platform/input.h"
#include "platform/main_loop.h"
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

    // The stacks of the slots, with an index from window to slot kept in step
    // with every change, so that finding a window's slot is a look-up.
    // Reads as a map; changes go through the members below. `operator[]`
    // hands out a stack to change in place and re-indexes that slot when the
    // expression that used it ends.
    class Stacks {
      public:
        using Map = QMap<QUuid, QList<Entry>>;
        class Edit {
          public:
            Edit(Stacks& owner, const QUuid& slot);
            ~Edit();
            Edit(const Edit&) = delete;
            Edit& operator=(const Edit&) = delete;
            Entry& operator[](qsizetype i) { return (*list_)[i]; }
            QList<Entry>& list() { return *list_; }

          private:
            Stacks& owner_;
            QUuid slot_;
            QList<Entry>* list_;
        };

        QList<Entry> value(const QUuid& slot) const { return map_.value(slot); }
        // The stack of a slot; an empty one when the slot has none.
        const QList<Entry>& at(const QUuid& slot) const;
        bool contains(const QUuid& slot) const { return map_.contains(slot); }
        qsizetype size() const { return map_.size(); }
        bool isEmpty() const { return map_.isEmpty(); }
        QList<QUuid> keys() const { return map_.keys(); }
        QUuid firstKey() const { return map_.firstKey(); }
        Map::const_iterator cbegin() const { return map_.cbegin(); }
        Map::const_iterator cend() const { return map_.cend(); }
        Map::const_iterator begin() const { return map_.cbegin(); }
        Map::const_iterator end() const { return map_.cend(); }
        Map::const_iterator constFind(const QUuid& slot) const { return map_.constFind(slot); }
        const Map& map() const { return map_; }

        void insert(const QUuid& slot, const QList<Entry>& stack);
        void remove(const QUuid& slot);
        void clear();
        void assign(const Map& map);
        // Puts a window into (or, with none, takes it out of) one place.
        void setWin(const QUuid& slot, qsizetype index, const std::optional<Win>& win);
        Edit operator[](const QUuid& slot) { return Edit(*this, slot); }

        // The slot whose stack holds the window (window equality above).
        std::optional<QUuid> slotOf(const Win& win) const;
        // The slot holding a window with this very element.
        std::optional<QUuid> slotOfElement(const AXElement& element) const;
        // Whether some stack, or this slot's, waits for the application.
        bool waitsFor(const QString& bundle) const { return waiting_.contains(bundle); }
        bool waitsFor(const QString& bundle, const QUuid& slot) const;

      private:
        void unindex(const QUuid& slot);
        void reindex(const QUuid& slot);
        Map map_;
        QHash<std::uint32_t, QUuid> byNumber_;
        // Every placed window by element, with the window itself, for the
        // windows whose number is unknown on either side.
        QHash<AXElement, std::pair<QUuid, Win>> byElement_;
        // Reservations per application and slot.
        QHash<QString, QHash<QUuid, int>> waiting_;
        void countWaiting(const QString& bundle, const QUuid& slot, int delta);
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
    Stacks stacks;
    QHash<QUuid, int> active;
    // Called after the stacks or what they show changed; through `changed`.
    std::function<void()> onChange = [] {};
    // A placed window's title or minimised state changed: what the model
    // holds did not, so `onChange` alone cannot tell which slot it touched.
    std::function<void(const QUuid& slot)> onWindowChange = [](const QUuid&) {};
    AppState& state;
    QHash<std::int32_t, std::shared_ptr<AXObserver>> observers;
    std::optional<Win> dragged;
    std::optional<Win> mouseDownWin;
    std::optional<Rect> mouseDownFrame;
    QHash<std::size_t, double> lastForced;  // main-loop seconds
    // What the engine last asked of a window and what the window took: the
    // rectangle, when the window took it (within the tolerance). A pass
    // skips reading a window whose target is that rectangle again.
    QHash<std::size_t, Rect> lastAsked;
    QHash<std::size_t, Rect> lastTaken;
    QHash<std::size_t, Rect> originalFrames;
    bool poweringOff = false;
    std::optional<QUuid> expectingTerminal;

    // Holds back `onChange` while one operation edits many stacks (the
    // start's claims, a launched application's windows): the outermost batch
    // places the windows claimed inside it in one pass, then reports once as
    // it ends, when something changed inside it.
    class ChangeBatch {
      public:
        explicit ChangeBatch(WindowManager& engine);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

      private:
        WindowManager& engine_;
    };
    // Reports a change now, or at the end of the open batch.
    void changed();

    // --- Placement (window_manager_placement.cpp). The stacks change first;
    // `layout` and its siblings only mark what must be placed again, and one
    // arrange pass per main-loop turn places each marked slot once.
    Rect contentFrame(const Screen& screen, const Slot& slot, int tabs) const;
    void layout(const QUuid& slot, bool animated);
    void layoutAll();
    // Every slot again, each window set on its rectangle even when it stands
    // within the usual tolerance of it: after a change of the gap, a step
    // smaller than the tolerance must still move the windows.
    void layoutAllExactly();
    void layoutVisible();
    void layoutOrphans();
    // Runs the pending arrange pass now, when one is due.
    void arrange();
    std::optional<QString> layoutKey(const QUuid& slot) const;
    // Whether the window manager was found to place every window itself
    // (a tiling one): the engine then asks nothing of it, and hiding is
    // refused as well.
    bool managerArranges() const { return arrangingManager_.has_value(); }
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
    // Marks the slot for writing back; the arrange pass writes it.
    void syncApps(const QUuid& slot);
    // Writes back the marked slots now.
    void writeBack();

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
    void layoutStrip(const Screen& screen, const Slot& slot, const QList<Win>& wins, bool animated,
                     const QList<Screen>& allScreens);
    void placeStrip(const Screen& screen, const Rect& rect, const QList<Win>& wins,
                    const QList<double>& widths, double offset, const QList<Screen>& allScreens);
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
    // What one arrange pass reads once: every screen of the system, for
    // parking below them.
    struct Pass {
        // Read on first use: only strips park windows.
        const QList<Screen>& allScreens();
        std::optional<QList<Screen>> screens;
        // Grid windows whose frames were set this pass, read back once every
        // slot has been set so that a backend can send the writes as one batch.
        struct Asked {
            Win win;
            Rect target;
            Rect before;  // the frame read just before the set
        };
        QList<Asked> asked;
    };
    void schedulePass();
    // How far a window may stand from its rectangle and count as placed.
    double placementTolerance() const;
    // Tells the accessibility service which grid windows this pass reads.
    void readAhead(const QHash<QUuid, bool>& dirty) const;
    void placeSlot(const QUuid& slot, bool animated, Pass& pass);
    void placeOrphans();
    void writeBackNow(const QUuid& slot);
    // The desktop snapshot, taken once per main-loop turn.
    const Spaces::Snapshot& snapshot() const;
    // Runs `work` after a delay, or on the next turn, unless the engine is
    // gone by then.
    TimerHandle later(double seconds, std::function<void()> work);
    void soon(std::function<void()> work);
    // Forgets what was asked of a window, so the next pass reads it again.
    void forgetAsked(std::size_t key);
    Strip stripNumbers(const Screen& screen, const Slot& slot, const QList<Win>& wins) const;
    // Whether window i shows enough at this offset; its visible frame (made
    // integral) and the width in view (0 or more, not rounded) on request.
    bool visibleIn(const Strip& strip, int i, double offset, Rect* visibleFrame,
                   double* visibleWidth = nullptr) const;

    std::optional<Win> focusedWin() const;
    // Brings a window to the front: its application, then the window as
    // main, then a raise. Failures are ignored.
    void bringToFront(const Win& win);
    void placeGridWindow(const Win& win, const Rect& target, Pass& pass);
    void confirmGridWindow(const Win& win, const Rect& target, const Rect& before);
    // Counts a window that did not go where it was asked; enough of them,
    // repeatedly, and the manager is judged to arrange windows itself.
    void noteReadBack(const Win& win, const Rect& target, const Rect& before, const Rect& after);
    // Whether placing is pointless now; a verdict on a manager that has
    // since gone or been replaced is lifted.
    bool placingRefused();
    // Whether the window already took this rectangle when last asked.
    bool tookAlready(const Win& win, const Rect& target) const;
    void claim(const Win& win, const QUuid& slot, int index);
    // Places the windows claimed since the last pass now, ahead of the rest
    // of this turn's work.
    void placeClaimed();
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
    // Delayed work holds this weakly: gone with the engine, it does not run.
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    QList<TimerHandle> timers_;
    // The marks of the arrange pass: slots to place (animated unless one
    // mark asked otherwise), slots to write back, orphans, windows to bring
    // to the front once placed.
    bool passPosted_ = false;
    // The next pass, and while it runs this one, sets every window exactly.
    bool exactPending_ = false;
    bool exact_ = false;
    QHash<QUuid, bool> dirty_;
    QSet<QUuid> writeBack_;
    bool orphansDirty_ = false;
    QList<Win> fronts_;
    mutable std::optional<Spaces::Snapshot> snapshot_;
    // Per window, placements in a row whose position the manager refused,
    // since a window last took one; and the manager judged to arrange
    // windows itself (its name, possibly empty).
    QHash<std::size_t, int> refusals_;
    std::optional<QString> arrangingManager_;
    // Open change batches, and whether a change waits for the last to end.
    int batches_ = 0;
    bool changeHeld_ = false;
    // A window was claimed and waits for its pass.
    bool claimed_ = false;
    // Windows whose notifications could not be subscribed: logged once.
    QSet<std::size_t> watchFailed_;
};

}  // namespace ordivo
