#pragma once

// The X11 backend's shared state: the request connection (any thread, one
// mutex), the event connection (main thread), the client cache with its
// identity generations, the write queue and its fence, and the bookkeeping
// of windows this backend iconified itself (hidden applications, parked
// strip windows). Internal to src/platform/x11/.

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/accessibility.h"
#include "platform/hidden_windows.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"
#include "platform/platform.h"
#include "platform/x11/x11_connection.h"

namespace ordivo::x11 {

// WM_STATE values (ICCCM 4.1.3.1).
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

class Backend;

// One process's observer: the (element, notification) pairs it registered.
class Observer final : public AXObserver {
  public:
    Observer(std::weak_ptr<Backend> backend, std::int32_t pid, Callback callback)
        : backend_(std::move(backend)), pid_(pid), callback_(std::move(callback)) {}
    std::int32_t pid() const override { return pid_; }
    int addNotification(const AXElement& element, const QString& notification) override;
    int removeNotification(const AXElement& element, const QString& notification) override;
    void attachToMainLoop() override { attached_ = true; }

    bool wants(const AXElement& on, const QString& name) const {
        return attached_ && registered_.contains(qMakePair(on, name));
    }
    void deliver(const AXElement& element, const QString& name) const {
        if (callback_) callback_(element, name);
    }

  private:
    std::weak_ptr<Backend> backend_;
    std::int32_t pid_;
    Callback callback_;
    bool attached_ = false;
    QSet<QPair<AXElement, QString>> registered_;
};

struct Client {
    std::uint32_t generation = 0;
    bool alive = false;
    std::int32_t pid = 0;
    // Event side: the frame watched for moves, the last outer frame and
    // minimised state delivered to observers.
    xcb_window_t frame = 0;
    std::optional<QRect> delivered;
    bool minimized = false;
    QString title;

    // The element of this window: its id and its generation.
    AXElement element(xcb_window_t window) const {
        return AXElement(AXElement::Kind::Window, pid, (std::uint64_t(generation) << 32) | window);
    }
};

// What a listed window tells of its application, read when the window is
// listed and again when one of those properties changes: describing an
// application reads no window.
struct ClientFacts {
    std::int32_t pid = 0;
    WindowClassHints classHints;
    bool standard = false;  // a normal or untyped window, not transient
    bool skipTaskbar = false;
    bool regular() const { return standard && !skipTaskbar; }
};

struct PendingFrame {
    std::optional<QPoint> position;  // root coordinates of the outer frame
    std::optional<QSize> size;
};

class Backend : public std::enable_shared_from_this<Backend> {
  public:
    // `hiddenRecord` is the file that records the windows this backend
    // iconified (none when empty); the windows the record of an earlier run
    // still names are taken.
    static std::shared_ptr<Backend> create(MainLoop& loop, NotificationCenter& workspace,
                                           bool fence, const QString& hiddenRecord,
                                           QString* reason);
    ~Backend();

    MainLoop& loop() const { return loop_; }
    NotificationCenter& workspace() const { return workspace_; }

    // --- any thread; each takes the mutex ---------------------------------
    // Whether an EWMH window manager runs now; probes its fence the first
    // time a manager is seen.
    bool windowManagerPresent();
    // _NET_WM_NAME of the manager's check window; empty without a manager.
    QString managerName();
    bool supports(Atom atom);
    // The element of a client, its identity generation new when the id
    // is seen again after its previous window died.
    AXElement windowElement(xcb_window_t window, std::int32_t pid);
    std::size_t trackedWindows();
    // The client of a window element while that very window lives.
    std::optional<xcb_window_t> resolve(const AXElement& element);
    std::int32_t pidOf(xcb_window_t window);

    // Reads, after sending the window's queued writes.
    QList<ClientInfo> clientInfo(const QList<xcb_window_t>& windows);
    std::optional<ClientInfo> clientInfo(xcb_window_t window);
    // The outer frame in accessibility coordinates, as asked for while the
    // window is parked.
    std::optional<QRect> frameOf(xcb_window_t window);
    // Reads the frames of these windows in one go, for `frameOf` to answer
    // on this turn.
    void readFramesAhead(const QList<xcb_window_t>& windows);
    // What a watched client's properties say (its type, transience, states,
    // title and allowed actions), read once and kept until the client
    // changes a property: the geometry in it is not kept up to date.
    std::optional<ClientInfo> properties(xcb_window_t window);
    // The same for several windows, the ones not kept read in one batch;
    // a window that does not exist reads with `exists` false.
    QList<ClientInfo> properties(const QList<xcb_window_t>& windows);
    QList<xcb_window_t> stacking();  // front to back
    QList<xcb_window_t> clients();   // in order of appearance
    // The windows of `pid` in the client list as the events last showed it,
    // in order of appearance, and what they tell of their application.
    QList<xcb_window_t> clientsOf(std::int32_t pid);
    QList<ClientFacts> factsOf(std::int32_t pid);
    xcb_window_t activeWindow();
    // The active window as the events last showed it (read from the server
    // until the events run): enough where a turn's delay does not matter,
    // and no round trip.
    xcb_window_t activeWindowSeen();
    std::optional<xcb_window_t> lastActiveOf(std::int32_t pid);
    // A focus request is answered before the manager shows it: reads of the
    // application's focused window answer the requested one meanwhile.
    void noteActive(std::int32_t pid, xcb_window_t window);
    std::uint32_t currentDesktop();
    // The same as the events last showed it (read from the server until
    // the events run), as `activeWindowSeen`.
    std::uint32_t currentDesktopSeen();

    // Queued writes, sent with one fence per main-loop turn or before a
    // read of the same window.
    void queueFrame(xcb_window_t window, std::optional<QPoint> axPosition,
                    std::optional<QSize> size);
    bool flush();
    // Sends what is queued and waits for the window manager even when
    // nothing is.
    bool fence();
    // Immediate messages (after the queued writes, in order).
    void send(xcb_window_t window, Atom type, std::array<std::uint32_t, 5> data);
    void iconify(xcb_window_t window);
    void deiconify(xcb_window_t window);
    void activate(xcb_window_t window);
    void raise(xcb_window_t window);
    xcb_timestamp_t lastTime() const { return lastTime_.load(); }
    void setTimeout(std::int32_t pid, double seconds);

    // Windows this backend iconified: they read as not minimised.
    bool iconifiedByBackend(xcb_window_t window);
    bool hideApplication(std::int32_t pid);
    bool unhideApplication(std::int32_t pid);
    bool isHidden(std::int32_t pid);
    // Gives back every window this backend iconified (normal state, mapped)
    // and records that none is: the end of the backend.
    void giveBackHidden();
    // The applications this backend has seen whose processes still run,
    // whether or not a window manager lists their windows now.
    QList<RunningApplication> knownApplications();

    QPoint origin();  // the first screen's top-left corner, root coordinates
    // The main display's UUID, as the screens last listed on the main thread
    // gave it: the window list asks from other threads, where Qt's screens
    // must not be touched.
    std::optional<QString> mainDisplayUUID();
    Connection& request() { return *req_; }
    std::recursive_mutex& mutex() { return mutex_; }

    // Counters for the benchmarks.
    std::atomic<std::uint64_t> fences{0};
    std::atomic<std::uint64_t> writes{0};
    bool fenceAnswered() const { return fenceOk_.load(); }

    // --- main thread ------------------------------------------------------
    void addObserver(const std::shared_ptr<Observer>& observer);
    // Delivers a notification to the observers of `pid` that registered it
    // on `element`, on a later turn of the loop.
    void notify(std::int32_t pid, const AXElement& on, const AXElement& element,
                const QString& name);
    void dispatchEvents();
    void startEvents();

  private:
    Backend(MainLoop& loop, NotificationCenter& workspace);
    bool fenceLocked(const QList<xcb_window_t>& touched, double timeout);
    bool waitFor(const std::function<bool(xcb_generic_event_t*)>& matches, double seconds);
    // Takes the windows out of the maximised state; true when some were.
    bool unmaximizeLocked(const QList<xcb_window_t>& windows, const QList<ClientInfo>& infos);
    void sendFrameLocked(xcb_window_t window, const ClientInfo& info, const PendingFrame& frame);
    void scheduleFlush();
    // Reads the geometry of these windows into `readFrames_`.
    void readFramesLocked(const QList<xcb_window_t>& windows);
    // The geometry of these windows, as read on this turn where it was.
    QList<ClientInfo> geometryLocked(const QList<xcb_window_t>& windows);
    // Frames read are answered again until the turn ends, a write goes out
    // or an event comes in, whichever is first.
    void forgetReadFramesLocked();
    void expireReadFramesLocked();
    void refreshScreens();
    // What one read of the event queue found changed on the root.
    struct EventChanges {
        bool list = false, active = false, space = false, wm = false;
    };
    void takeEvent(xcb_generic_event_t* e, EventChanges& changes);
    void applyChanges(const EventChanges& changes);
    // Hears the window's own changes; `frame` when its top-level is known.
    void watchClient(xcb_window_t window, std::optional<xcb_window_t> frame = std::nullopt);
    // Selects the events of windows about to be read, so that what the read
    // finds may be kept until they change.
    void hearClients(const QList<xcb_window_t>& windows);
    void clientListChanged();
    // A window joining the client list (or coming back under another pid).
    void listClient(xcb_window_t window, const ClientInfo& info,
                    std::optional<xcb_window_t> frame = std::nullopt);
    // Takes the window out of the process index; its pid.
    std::int32_t unlistClient(xcb_window_t window);
    // Reads again the windows whose class, type, transience or pid changed.
    void rereadClients();
    void activeWindowChanged();
    void desktopChanged();
    void clientPropertyChanged(xcb_window_t window, xcb_atom_t atom);
    void stateChanged(xcb_window_t window, std::int32_t pid);
    void titleChanged(xcb_window_t window);
    void deliverGeometry();
    void forgetClient(xcb_window_t window);
    // Shows again a window hidden by us that left the client list without
    // being destroyed: its window manager quit.
    void releaseStranded(xcb_window_t window, std::int32_t pid);
    // Normal state and mapped, when the window is iconic; false otherwise.
    bool giveBackLocked(xcb_window_t window);
    void loadHiddenRecord(const QString& path);
    // Writes the record of the hidden and parked windows on a later turn.
    void hiddenChanged();
    void writeHiddenRecord();
    // Takes the listed windows that the record of an earlier run names.
    void takeRecorded(const QList<xcb_window_t>& windows, const QList<ClientInfo>& infos);
    // Forgets the records of windows that are gone or another process's.
    void dropVanishedRecords();
    void watchProcess(std::int32_t pid);
    void processGone(std::int32_t pid);

    MainLoop& loop_;
    NotificationCenter& workspace_;
    std::recursive_mutex mutex_;
    std::unique_ptr<Connection> req_;
    std::unique_ptr<Connection> ev_;
    std::unique_ptr<QObject> context_;  // socket notifiers, screen signals
    xcb_window_t probe_ = 0;
    bool useFence_ = true;
    std::atomic<bool> fenceOk_{false};
    xcb_window_t wm_ = 0;
    QSet<xcb_atom_t> supported_;
    std::atomic<xcb_timestamp_t> lastTime_{0};
    QHash<std::int32_t, double> timeouts_;
    QSet<xcb_window_t> watchedByRequest_;

    // The windows seen alive, until they go.
    QHash<xcb_window_t, Client> clients_;
    std::uint32_t nextGeneration_ = 1;
    QSet<xcb_window_t> known_;  // event side: the last client list seen
    // The process index of the listed clients, kept by the events.
    QHash<std::int32_t, QList<xcb_window_t>> listedByPid_;
    QHash<xcb_window_t, ClientFacts> facts_;
    // The clients whose property changes the event connection hears, and
    // what their properties said at the last read since the last change.
    QSet<xcb_window_t> propertyWatched_;
    QHash<xcb_window_t, ClientInfo> properties_;
    QSet<xcb_window_t> reread_;
    QSet<xcb_window_t> destroyed_;  // listed windows destroyed since the list was read
    QHash<xcb_window_t, PendingFrame> pending_;
    bool flushScheduled_ = false;
    // Geometry read on this turn (`Connection::geometry`): a window's
    // position and size are asked one after the other, then it is moved.
    QHash<xcb_window_t, ClientInfo> readFrames_;
    // The windows the last flush moved, read back together when one is.
    QSet<xcb_window_t> readBack_;
    bool readFramesExpiring_ = false;
    QHash<xcb_window_t, QRect> parked_;  // root coordinates, as asked
    QSet<xcb_window_t> restoring_;
    QHash<std::int32_t, QSet<xcb_window_t>> hidden_;
    QString hiddenRecord_;
    QList<HiddenWindow> hiddenWritten_;           // what the file holds
    QHash<xcb_window_t, HiddenWindow> recorded_;  // an earlier run's, not listed yet
    bool hiddenWriteScheduled_ = false;
    QHash<std::int32_t, xcb_window_t> lastActive_;
    xcb_window_t active_ = 0;
    std::optional<xcb_window_t> activeSeen_;  // under the mutex
    std::int32_t activePid_ = 0;
    QList<std::int32_t> pidOrder_;
    QHash<std::int32_t, RunningApplication> launched_;  // pids announced to the workspace
    QSet<xcb_window_t> dirty_;
    QSet<xcb_window_t> retitled_;
    QHash<xcb_window_t, xcb_window_t> frames_;  // frame -> client
    // What the root's events told of the windows' nesting: the parent a
    // window was last reparented into, and the root's own children.
    QHash<xcb_window_t, xcb_window_t> parents_;
    QSet<xcb_window_t> rootChildren_;
    // The top-level of a client as those events tell it; none when they
    // do not (the windows were there before the events were heard).
    std::optional<xcb_window_t> knownTopLevel(xcb_window_t window) const;
    bool announce_ = false;                     // false while the first client list is read
    std::optional<std::uint32_t> desktopSeen_;  // under the mutex

    QPoint origin_;
    std::optional<QString> mainUuid_;
    QList<QRect> monitors_;
    QList<std::weak_ptr<Observer>> observers_;
};

// What the workspace knows of the application of `pid`: identity from its
// windows, hidden and active state from the backend.
RunningApplication describeApplication(Backend& backend, std::int32_t pid);
// The same from clients already read (`windows` with their `infos`).
RunningApplication describeApplication(Backend& backend, std::int32_t pid,
                                       const QList<xcb_window_t>& windows,
                                       const QList<ClientInfo>& infos);
// The same from the facts of its windows.
RunningApplication describeApplication(Backend& backend, std::int32_t pid,
                                       const QList<ClientFacts>& facts);
ClientFacts factsFrom(const ClientInfo& info, const Connection& connection);
// Brings the application's windows to the front and focuses its last
// active one.
bool activateApplication(Backend& backend, std::int32_t pid);
bool processExists(std::int32_t pid);
AXElement applicationElement(std::int32_t pid);

// The window-manager hints of one of our own panels.
void setPanelHints(xcb_window_t window, const PanelWindowHints& hints);
void focusPanel(xcb_window_t window);
void returnPanelFocus(xcb_window_t window);
void raisePanel(xcb_window_t window);

// The backend of the RealPlatform alive now, for the hooks of x11_backend.h.
std::shared_ptr<Backend> activeBackend();

}  // namespace ordivo::x11
