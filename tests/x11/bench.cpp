// Benchmarks of the engine on a real window manager (run under
// tests/x11/with-xserver.sh; tests/x11/bench.sh runs them side by side):
//
//   ordivo-x11-bench layout N      N clients in an N-slot grid; the time of
//                                  layoutAll when every slot moved, and the
//                                  main thread's CPU in it
//   ordivo-x11-bench latency K     K new windows, one after the other, each
//                                  claimed by a waiting slot of the engine:
//                                  from the window's creation to its last
//                                  ConfigureNotify within 300 ms, as a third
//                                  connection sees it
//   ordivo-x11-bench latency K --wm-only   the same with no engine
//   ordivo-x11-bench latency K --mover   no engine: the third connection
//                                  itself moves each new window to a fixed
//                                  frame the moment it sees it mapped,
//                                  reading nothing: the least any program
//                                  other than the manager can reach
//   ordivo-x11-bench latency K --one-process   every window after the first
//                                  announces the first client's pid: one
//                                  process with K windows (on a server
//                                  without the X resource extension, which
//                                  would tell the clients apart)
//   ordivo-x11-bench soak ROUNDS N   N clients in a grid; each round
//                                  switches windows with the switcher, opens
//                                  and closes the palette, edits the grid,
//                                  turns the monitor into a strip, steps
//                                  along it and back to the grid: the
//                                  resident memory of the program itself
//                                  at rest beside the windows (run first,
//                                  on its own) and of this process before
//                                  the engine's state exists (Qt, the X
//                                  connection and the harness), then after
//                                  rounds 1, 12, 40, 100, 200, 400 and 720
//                                  (about an hour) as far as it goes, and
//                                  after the last, with what the program
//                                  would hold: its figure at rest and what
//                                  the soak added since the engine's start
//
// Figures go to stdout; nothing is asserted.
#include <xcb/xcb.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QApplication>
#include <QBackingStore>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iterator>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "engine/window_manager.h"
#include "finding/palette_controller.h"
#include "finding/switcher_controller.h"
#include "platform/process_memory.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_connection.h"
#include "style/picture_cache.h"
#include "x11/x11_support.h"

namespace ordivo::x11test {
namespace {

using Clock = std::chrono::steady_clock;

QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

// Turns the event loop for a while: the benchmarks wait out the engine's
// time windows.
void pump(int ms) {
    waitUntil([] { return false; }, ms);
}

double median(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double percentile90(QList<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, qsizetype(double(v.size()) * 0.9))];
}

// The CPU time of the calling thread, in milliseconds: on the main thread,
// the engine's and the backend's work without the watcher's.
double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Sees every new top-level window and its configure and map events, on a
// connection and a thread of its own so that the engine's work never delays
// the time stamps.
class Watcher {
  public:
    // `mover`: moves each new window as soon as it is mapped (see --mover).
    explicit Watcher(bool mover = false) : mover_(mover) {
        // Property changes too: the one the destructor makes wakes the thread.
        const std::uint32_t mask =
            XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(x_.raw(), x_.root(), XCB_CW_EVENT_MASK, &mask);
        x_.sync();
        moveResize_ = x_.atom("_NET_MOVERESIZE_WINDOW");
        thread_ = std::thread([this] { run(); });
    }
    ~Watcher() {
        stop_ = true;
        xcb_change_property(x_.raw(), XCB_PROP_MODE_REPLACE, x_.root(), x_.atom("_ORDIVO_BENCH"),
                            XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(x_.raw());
        thread_.join();
    }

    // Milliseconds from the window's creation to its last configure or map
    // within 300 ms; negative when the window was not seen.
    double settleTime(std::uint32_t window) {
        std::lock_guard lock(mutex_);
        const auto created = created_.find(window);
        if (created == created_.end()) return -1;
        double last = 0;
        for (const Clock::time_point t : changes_[window]) {
            const double ms =
                std::chrono::duration<double, std::milli>(t - created->second).count();
            if (ms <= 300) last = std::max(last, ms);
        }
        return last;
    }

  private:
    void run() {
        while (xcb_generic_event_t* e = xcb_wait_for_event(x_.raw())) {
            const Clock::time_point now = Clock::now();
            const int kind = e->response_type & 0x7f;
            std::lock_guard lock(mutex_);
            if (kind == XCB_CREATE_NOTIFY) {
                const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
                created_[c->window] = now;
                const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
                xcb_change_window_attributes(x_.raw(), c->window, XCB_CW_EVENT_MASK, &mask);
                xcb_flush(x_.raw());
            } else if (kind == XCB_CONFIGURE_NOTIFY) {
                changes_[reinterpret_cast<xcb_configure_notify_event_t*>(e)->window].push_back(now);
            } else if (kind == XCB_MAP_NOTIFY) {
                const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
                changes_[m->window].push_back(now);
                // The window's own notification, once: its frame's comes too.
                if (mover_ && m->event == m->window && created_.count(m->window) &&
                    moved_.insert(m->window).second) {
                    // Position and size from a pager (source 2), as the
                    // engine asks.
                    constexpr std::uint32_t flags = (0xF << 8) | (2 << 12) | 10;
                    x11::sendClientMessageToRoot(x_.raw(), x_.root(), m->window, moveResize_,
                                                 {flags, 50, 50, 300, 200});
                    xcb_flush(x_.raw());
                }
            }
            std::free(e);
            if (stop_) break;
        }
    }

    XConnection x_;
    std::thread thread_;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::map<std::uint32_t, Clock::time_point> created_;
    const bool mover_;
    std::uint32_t moveResize_ = 0;
    std::set<std::uint32_t> moved_;
    std::map<std::uint32_t, std::vector<Clock::time_point>> changes_;
};

// Starts test clients from a shell of its own, forked once, so that this
// process's CPU figures hold none of the clients' forks (whose cost grows
// with this process's memory). The clients end with the launcher.
class Launcher {
  public:
    struct Started {
        std::int32_t pid = 0;
        std::uint32_t window = 0;
    };

    Launcher() {
        shell_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        shell_.start(QStringLiteral("/bin/sh"),
                     {QStringLiteral("-c"),
                      QStringLiteral("pids=; while read -r line; do eval \"$line\" </dev/null & "
                                     "pids=\"$pids $!\"; echo \"pid $!\"; done; "
                                     "kill $pids 2>/dev/null; wait")});
        shell_.waitForStarted(10000);
    }
    ~Launcher() {
        shell_.closeWriteChannel();
        if (shell_.waitForFinished(10000)) return;
        shell_.kill();
        shell_.waitForFinished(10000);
    }

    // The test client with these options, once its window is mapped.
    std::optional<Started> start(const QStringList& options) {
        QStringList words{QStringLiteral("exec"), QStringLiteral(ORDIVO_X11_CLIENT)};
        for (const QString& option : options) {
            words.append(QLatin1Char('\'') + option + QLatin1Char('\''));
        }
        shell_.write((words.join(QLatin1Char(' ')) + QLatin1Char('\n')).toUtf8());
        Started started;
        const bool up = waitUntil([&] {
            pending_ += shell_.readAllStandardOutput();
            for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
                const QByteArray line = pending_.left(end).trimmed();
                pending_.remove(0, end + 1);
                if (line.startsWith("pid ")) {
                    started.pid = line.mid(4).toInt();
                } else if (!line.isEmpty()) {
                    started.window = line.toUInt();
                }
            }
            return started.pid != 0 && started.window != 0;
        });
        if (!up) return std::nullopt;
        return started;
    }

  private:
    QProcess shell_;
    QByteArray pending_;
};

// The bundle identifier the desktop gives our client of this class.
QString bundleOf(const QString& klass) {
    std::unique_ptr<TestClient> probe = TestClient::start({QStringLiteral("--class"), klass});
    if (!probe) return {};
    const std::int32_t pid = probe->pid();
    QString bundle;
    waitUntil([&] {
        const auto app = Platform::current().apps().byPid(pid);
        if (app) bundle = app->bundleIdentifier;
        return !bundle.isEmpty();
    });
    // Gone before the engine starts, so that no slot takes it.
    probe.reset();
    waitUntil([&] { return !Platform::current().apps().byPid(pid); });
    return bundle;
}

// The active workspace's layout of the first screen gets these slots.
void setSlots(AppState& state, const QList<Slot>& slots) {
    Workspace ws = state.library().active();
    ScreenLayout layout;
    layout.screenKey = state.screens().first().layoutKey();
    layout.slots = slots;
    ws.setLayout(layout);
    state.save(ws);
}

// A grid of n slots, in columns × rows; `mirror` swaps left and right.
QList<Slot> grid(int n, const QStringList& apps, bool mirror, const QList<Slot>& ids = {}) {
    const int cols = int(std::ceil(std::sqrt(double(n))));
    const int rows = (n + cols - 1) / cols;
    QList<Slot> slots;
    for (int i = 0; i < n; ++i) {
        const int col = mirror ? cols - 1 - i % cols : i % cols;
        Slot s =
            Slot::fresh(Rect(double(col) / cols, double(i / cols) / rows, 1.0 / cols, 1.0 / rows));
        if (i < ids.size()) s.id = ids[i].id;
        s.apps = {apps.value(i % apps.size())};
        slots.append(s);
    }
    return slots;
}

// Starts n clients of classes `prefix` + a number of `digits` digits, with
// `extra` arguments, and waits until each is known as an application:
// `bundles` gets their identifiers, in order. False when one cannot start.
bool startClasses(int n, const QString& prefix, int digits, const QStringList& extra,
                  std::vector<std::unique_ptr<TestClient>>& clients, QStringList& bundles) {
    for (int i = 0; i < n; ++i) {
        const QString klass = prefix + QStringLiteral("%1").arg(i, digits, 10, QLatin1Char('0'));
        clients.push_back(TestClient::start(QStringList{QStringLiteral("--class"), klass} + extra));
        if (!clients.back()) return false;
        bundles.append(QString());
    }
    for (int i = 0; i < n; ++i) {
        waitUntil([&] {
            const auto app = Platform::current().apps().byPid(clients[i]->pid());
            if (app) bundles[i] = app->bundleIdentifier;
            return !bundles[i].isEmpty();
        });
    }
    return true;
}

int layoutBench(int n) {
    std::vector<std::unique_ptr<TestClient>> clients;
    QStringList bundles;
    if (!startClasses(n, QStringLiteral("OrdivoBench"), 3, {}, clients, bundles)) return 1;
    AppState state;
    state.refreshScreens();
    QList<Slot> slots = grid(n, bundles, false);
    setSlots(state, slots);
    state.windows().start();
    waitUntil([&] { return state.windows().stacks.size() == n; }, 30000);
    QList<double> perRound;
    QList<double> cpu;
    std::uint64_t fences = 0;
    const int rounds = 10;
    for (int round = 0; round < rounds; ++round) {
        setSlots(state, grid(n, bundles, round % 2 == 0, slots));
        // Past the engine's guard against placing a window twice in 0.6 s.
        pump(700);
        const std::uint64_t before = x11::fenceCount();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = cpuMs();
        state.windows().layoutAll();
        // The engine places what changed on the loop's next turn.
        QCoreApplication::sendPostedEvents();
        x11::flushWrites();
        perRound.append(double(timer.nsecsElapsed()) / 1e6);
        cpu.append(cpuMs() - cpuBefore);
        fences += x11::fenceCount() - before;
    }
    const double ms = median(perRound);
    const double best = *std::min_element(perRound.cbegin(), perRound.cend());
    out() << QStringLiteral(
                 "layoutAll, %1 windows: median %2 ms (%3 ms per window), best %4 ms, "
                 "%5 fences per round; main-thread CPU %6 ms per window\n")
                 .arg(n)
                 .arg(ms, 0, 'f', 1)
                 .arg(ms / n, 0, 'f', 3)
                 .arg(best, 0, 'f', 1)
                 .arg(double(fences) / rounds, 0, 'f', 1)
                 .arg(median(cpu) / n, 0, 'f', 3);
    return 0;
}

int latencyBench(int rounds, bool engine, bool oneProcess, bool mover, const QString& label) {
    Launcher launcher;
    Watcher watcher(mover);
    std::unique_ptr<AppState> state;
    if (engine) {
        const QString bundle = bundleOf(QStringLiteral("OrdivoLatency"));
        if (bundle.isEmpty()) return 1;
        state = std::make_unique<AppState>();
        state->refreshScreens();
        QStringList apps;
        for (int i = 0; i < rounds; ++i) apps.append(bundle);
        setSlots(*state, grid(rounds, apps, false));
        state->windows().start();
    }
    std::int32_t firstPid = 0;
    QList<double> times;
    QList<double> cpu;
    for (int i = 0; i < rounds; ++i) {
        QStringList options{QStringLiteral("--class"), QStringLiteral("OrdivoLatency"),
                            QStringLiteral("--pos"), QStringLiteral("200,200")};
        if (oneProcess && firstPid != 0) {
            options << QStringLiteral("--pid") << QString::number(firstPid);
        }
        const double before = cpuMs();
        const std::optional<Launcher::Started> client = launcher.start(options);
        if (!client) return 1;
        if (firstPid == 0) firstPid = client->pid;
        // Past the 300 ms window of this client, with the engine running.
        pump(450);
        cpu.append(cpuMs() - before);
        times.append(watcher.settleTime(client->window));
    }
    const qsizetype tenthSize = std::max<qsizetype>(1, rounds / 10);
    const auto tenth = [&cpu, tenthSize](int part) {
        const QList<double> slice = part == 0 ? cpu.first(tenthSize) : cpu.last(tenthSize);
        return std::accumulate(slice.cbegin(), slice.cend(), 0.0) / double(tenthSize);
    };
    out() << QStringLiteral(
                 "new window to its final frame, %1: median %2 ms, p90 %3 ms, max %4 ms (%5 "
                 "windows); main-thread CPU per window (the clients started elsewhere) %6 ms over "
                 "the first tenth, %7 ms over the last\n")
                 .arg(label)
                 .arg(median(times), 0, 'f', 1)
                 .arg(percentile90(times), 0, 'f', 1)
                 .arg(*std::max_element(times.cbegin(), times.cend()), 0, 'f', 1)
                 .arg(rounds)
                 .arg(tenth(0), 0, 'f', 1)
                 .arg(tenth(1), 0, 'f', 1);
    // Flat as the windows grow: the first tenth of the windows against the last.
    out() << QStringLiteral(
                 "  %1: median %2 ms over the first tenth of the windows, %3 ms over the "
                 "last\n")
                 .arg(label)
                 .arg(median(times.first(tenthSize)), 0, 'f', 1)
                 .arg(median(times.last(tenthSize)), 0, 'f', 1);
    return 0;
}

// A line of this process's status ("VmRSS", "RssAnon", "RssShmem"…) in
// megabytes.
double statusMb(const QByteArray& field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return 0;
}

// This process's resident memory now, in megabytes.
double residentMb() {
    return statusMb("VmRSS");
}

// The bytes the C library's pools hand out now and those in blocks mapped
// of their own, in megabytes: beside the resident size, what is held
// against what is only kept.
struct Heap {
    double pooled = 0;  // handed out from the pools
    double free = 0;    // kept free in the pools
    double mapped = 0;  // blocks mapped of their own
};
Heap heapMb() {
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    constexpr double mb = 1 << 20;
    return {double(info.uordblks) / mb, double(info.fordblks) / mb, double(info.hblkhd) / mb};
#else
    return {};
#endif
}

// The surfaces of the process's top-level windows (the pixels each window
// is painted into before it goes to the X server), in megabytes: those of
// windows shown and those of windows hidden.
struct Surfaces {
    double shown = 0;
    double hidden = 0;
    int windows = 0;  // top-level windows, shown or not
};
Surfaces surfacesMb() {
    Surfaces mb;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        ++mb.windows;
        const QBackingStore* store = widget->backingStore();
        if (!store) continue;
        const double ratio = widget->devicePixelRatioF();
        const double bytes =
            store->size().width() * ratio * store->size().height() * ratio * 4 / (1 << 20);
        (widget->isVisible() ? mb.shown : mb.hidden) += bytes;
    }
    return mb;
}

// The resident memory of the program itself (the application, with its
// menu bar and everything it starts) beside the same windows, a few seconds
// after its start line, in megabytes; 0 when it does not start. It runs
// with folders of its own, so it leaves nothing behind for the soak.
double programAtRestMb() {
    const QString program = QApplication::applicationDirPath() + QStringLiteral("/../src/ordivo");
    QTemporaryDir home;
    if (!QFile::exists(program) || !home.isValid()) return 0;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVO_DESKTOP"), QStringLiteral("real"));
    for (const char* folder :
         {"XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        env.insert(QString::fromLatin1(folder), home.filePath(QString::fromLatin1(folder)));
    }
    QProcess app;
    app.setProcessEnvironment(env);
    app.setStandardOutputFile(QProcess::nullDevice());
    app.setStandardErrorFile(QProcess::nullDevice());
    app.start(program, {});
    if (!app.waitForStarted(5000)) return 0;
    QFile log(home.filePath(QStringLiteral("XDG_STATE_HOME/Ordivo/ordivo.log")));
    const bool started = waitUntil(
        [&] {
            if (!log.open(QIODevice::ReadOnly)) return false;
            const bool found = log.readAll().contains("start: vigilando");
            log.close();
            return found;
        },
        30000);
    double mb = 0;
    if (started) {
        pump(3000);
        QFile status(QStringLiteral("/proc/%1/status").arg(app.processId()));
        if (status.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : status.readAll().split('\n')) {
                if (line.startsWith("VmRSS:"))
                    mb = line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
            }
        }
    }
    app.terminate();
    if (!app.waitForFinished(10000)) {
        app.kill();
        app.waitForFinished(5000);
    }
    return mb;
}

int soakBench(int rounds, int n) {
    std::vector<std::unique_ptr<TestClient>> clients;
    QStringList bundles;
    if (!startClasses(n, QStringLiteral("OrdivoSoak"), 2, {QStringLiteral("--pattern")}, clients,
                      bundles)) {
        return 1;
    }
    // What the process holds before the engine's state exists: Qt, the
    // platform's connection and the harness, which the application holds
    // too, less its menu bar.
    pump(500);
    // The figure to hold against the soak's: the program's own process at
    // rest beside the same windows, harness-free.
    const double program = programAtRestMb();
    pump(500);
    const double before = residentMb();
    out() << QStringLiteral(
                 "soak, %1 windows: the program at rest beside them %2 MB; this "
                 "process %3 MB before the engine's state (Qt, the X connection "
                 "and the harness)\n")
                 .arg(n)
                 .arg(program, 0, 'f', 1)
                 .arg(before, 0, 'f', 1);
    out().flush();
    AppState state;
    state.refreshScreens();
    const Screen screen = state.screens().first();
    const QList<Slot> slots = grid(n, bundles, false);
    setSlots(state, slots);
    state.windows().start();
    waitUntil([&] { return state.windows().stacks.size() == n; }, 30000);
    pump(1000);
    const double started = residentMb();
    double first = 0, peak = 0;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round) {
        // Switching: a few steps forwards, committed.
        for (int step = 0; step < 3; ++step) {
            state.switcher().step(false);
            pump(150);
        }
        state.switcher().finish(true);
        pump(200);
        state.palette().open();
        pump(300);
        state.palette().close();
        // Editing: the overlay, then the grid editor, with the grid mirrored.
        state.setMode(AppState::Mode::windows);
        pump(200);
        state.setMode(AppState::Mode::grid);
        setSlots(state, grid(n, bundles, round % 2 == 0, slots));
        pump(300);
        state.setMode(AppState::Mode::off);
        pump(300);
        // A strip, stepped along and back, then the grid again.
        state.setScreenMode(screen, true);
        pump(500);
        const std::optional<ScreenLayout> strip =
            state.activeWorkspace().layout(screen.layoutKey());
        if (strip && strip->isStrip()) {
            const QUuid id = strip->slots.constFirst().id;
            for (const int by : {1, 1, 1, -1, -1, -1}) {
                state.windows().stripStep(id, by);
                pump(250);
            }
        }
        state.setScreenMode(screen, false);
        setSlots(state, grid(n, bundles, false, slots));
        pump(500);
        const double now = residentMb();
        if (round == 0) first = now;
        peak = std::max(peak, now);
        static constexpr int kReported[] = {1, 12, 40, 100, 200, 400, 720};
        if (std::find(std::begin(kReported), std::end(kReported), round + 1) !=
            std::end(kReported)) {
            const Heap heap = heapMb();
            const Surfaces surfaces = surfacesMb();
            out() << QStringLiteral(
                         "  after round %1 (%2 s): resident %3 MB, %4 MB above the "
                         "engine's start; heap in use %5 MB in pools (%6 MB free "
                         "there), %7 MB mapped; shared with the X server %8 MB; "
                         "window surfaces %9 MB shown, %10 MB hidden, %12 top-level "
                         "windows; painted pictures kept %11 MB\n")
                         .arg(round + 1)
                         .arg(double(timer.elapsed()) / 1000, 0, 'f', 0)
                         .arg(now, 0, 'f', 1)
                         .arg(now - started, 0, 'f', 1)
                         .arg(heap.pooled, 0, 'f', 1)
                         .arg(heap.free, 0, 'f', 1)
                         .arg(heap.mapped, 0, 'f', 1)
                         .arg(statusMb("RssShmem"), 0, 'f', 1)
                         .arg(surfaces.shown, 0, 'f', 1)
                         .arg(surfaces.hidden, 0, 'f', 1)
                         .arg(double(PictureCache::keptBytes()) / (1 << 20), 0, 'f', 1)
                         .arg(surfaces.windows);
            out().flush();
        }
    }
    const double last = residentMb();
    out() << QStringLiteral(
                 "soak, %1 windows, %2 rounds of switching, palette, editing and strips "
                 "(%3 s): resident %4 MB after the first round, %5 MB after the last "
                 "(%6 MB), peak %7 MB; the engine's start %8 MB: the program would hold "
                 "about %9 MB after the last\n")
                 .arg(n)
                 .arg(rounds)
                 .arg(double(timer.elapsed()) / 1000, 0, 'f', 0)
                 .arg(first, 0, 'f', 1)
                 .arg(last, 0, 'f', 1)
                 .arg((last >= first ? QStringLiteral("+") : QString()) +
                      QString::number(last - first, 'f', 1))
                 .arg(peak, 0, 'f', 1)
                 .arg(started, 0, 'f', 1)
                 .arg(program > 0 ? program + last - started : 0, 0, 'f', 1);
    return 0;
}

}  // namespace
}  // namespace ordivo::x11test

int main(int argc, char** argv) {
    // As the application's main does: the soak measures its memory.
    ordivo::ProcessMemory::returnLargeBlocks();
    QApplication app(argc, argv);
    using namespace ordivo;
    const QStringList args = QApplication::arguments();
    RealPlatform platform;
    PlatformScope scope(platform);
    if (platform.desktopBackend() != QStringLiteral("x11")) {
        QTextStream(stderr) << "ordivo-x11-bench: " << platform.desktopUnavailableReason() << "\n";
        return 1;
    }
    const int n = args.value(2).toInt();
    if (args.value(1) == QStringLiteral("layout") && n > 0) return x11test::layoutBench(n);
    if (args.value(1) == QStringLiteral("latency") && n > 0) {
        const bool mover = args.contains(QStringLiteral("--mover"));
        const bool wmOnly = mover || args.contains(QStringLiteral("--wm-only"));
        const qsizetype at = args.indexOf(QStringLiteral("--label"));
        QString label = mover    ? QStringLiteral("window manager and a mover")
                        : wmOnly ? QStringLiteral("window manager alone")
                                 : QStringLiteral("with the engine");
        if (at > 0 && at + 1 < args.size()) label = args.at(at + 1);
        const bool oneProcess = args.contains(QStringLiteral("--one-process"));
        return x11test::latencyBench(n, !wmOnly, oneProcess, mover, label);
    }
    if (args.value(1) == QStringLiteral("soak") && n > 0) {
        return x11test::soakBench(n, std::max(2, args.value(3).toInt()));
    }
    QTextStream(stderr) << "usage: ordivo-x11-bench layout N | latency K [--wm-only | --mover] "
                           "[--one-process] [--label TEXT] | soak ROUNDS N\n";
    return 2;
}
