// The window engine on a scenario: timed events on the virtual clock, the
// log as it is written, and the end state of windows and slots.
#include "engine_run.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/log.h"
#include "app/model/workspace_store.h"
#include "app/panels/floating_panel.h"
#include "app/panels/focus_border.h"
#include "engine/window_manager.h"
#include "platform/sim/scenario.h"

namespace ordivo::sim {

namespace {

// Thrown by the helpers that read an event and caught in playEvents, which turns it into the
// returned message. A throw therefore has to happen while play is still running, not inside work
// posted to the loop, where that catch may no longer surround it.
struct EventError {
    QString message;
};

// Reads [[10, 20], [300, 200]] as x 10, y 20, width 300, height 200. QJsonArray::at gives an
// undefined value past the end, and toArray turns that into an empty array, so input of the wrong
// shape reaches the size check and throws. An entry that is not a number reads as 0.
Rect rectOf(const QJsonValue& v) {
    const QJsonArray a = v.toArray();
    const QJsonArray o = a.at(0).toArray();
    const QJsonArray s = a.at(1).toArray();
    if (a.size() != 2 || o.size() != 2 || s.size() != 2) {
        throw EventError{QStringLiteral("expected [[x, y], [width, height]]")};
    }
    return Rect(o[0].toDouble(), o[1].toDouble(), s[0].toDouble(), s[1].toDouble());
}

// The window an event names: by process id and title.
AXElement windowOf(Desktop& desk, const QJsonObject& o) {
    // A missing pid reads as 0 and a missing title as the empty string. The title must match
    // exactly, and if two windows of the process share it, the first one in the order of windowsOf
    // is taken.
    const std::int32_t pid = o[QStringLiteral("pid")].toInt();
    const QString title = o[QStringLiteral("title")].toString();
    for (const AXElement& w : desk.windowsOf(pid)) {
        if (desk.windowSetup(w)->title == title) return w;
    }
    throw EventError{QStringLiteral("no window «%1» of pid %2").arg(title).arg(pid)};
}

// Drags a window by its title bar: button down on it, the move (and resize),
// a drag event at the new place, button up; modifiers from "shift".
void drag(Desktop& desk, const QJsonObject& o) {
    const AXElement w = windowOf(desk, o);
    // The frame is copied before anything moves, because both the grab point and the final frame
    // are worked out from the starting position.
    const Rect f = desk.windowSetup(w)->frame;
    const QJsonArray by = o[QStringLiteral("by")].toArray();
    const QJsonArray grow = o[QStringLiteral("resize")].toArray();
    const double dx = by.at(0).toDouble(), dy = by.at(1).toDouble();
    const std::uint64_t flags = o[QStringLiteral("shift")].toBool() ? ModifierFlag::shift : 0;
    const double height = desk.firstScreenHeight();
    // The pointer's y runs up from the bottom of the first screen while the window's runs down
    // from the top, hence the subtraction here and the minus on dy below. With a height of 900, a
    // frame at (100, 50) and a move by [30, 20], the press is at (140, 840) and the release at
    // (170, 820), still 10 below the top edge of the moved window.
    const Point start{f.x() + 40, height - (f.y() + 10)};
    const Point end{start.x + dx, start.y - dy};
    desk.injectMouse(EventType::LeftMouseDown, start, flags);
    // Posted so that the move and the release come from the loop as a step separate from the
    // press. The locals are captured by value because drag may have returned by then; only the
    // desktop is held by reference and has to outlive the task.
    desk.loop().post([&desk, w, f, dx, dy, grow, end, flags] {
        // Without "resize" the array is empty, at() gives undefined values that read as 0, and the
        // window keeps its size.
        desk.moveWindow(w, Rect(f.x() + dx, f.y() + dy, f.width() + grow.at(0).toDouble(),
                                f.height() + grow.at(1).toDouble()));
        desk.injectMouse(EventType::LeftMouseDragged, end, flags);
        desk.injectMouse(EventType::LeftMouseUp, end, flags);
    });
}

// Without "frame" the window keeps the default frame of WindowSetup. A malformed frame throws
// before the window is added.
void window(Desktop& desk, const QJsonObject& o) {
    WindowSetup setup;
    setup.title = o[QStringLiteral("title")].toString();
    if (o.contains(QStringLiteral("frame"))) setup.frame = rectOf(o[QStringLiteral("frame")]);
    desk.addWindow(o[QStringLiteral("pid")].toInt(), setup);
}

// The phase of a scroll event by name; none when absent.
int phaseOf(const QJsonValue& v) {
    static const QHash<QString, int> phases = {{QStringLiteral("began"), EventPhase::began},
                                               {QStringLiteral("changed"), EventPhase::changed},
                                               {QStringLiteral("ended"), EventPhase::ended},
                                               {QStringLiteral("cancelled"), EventPhase::cancelled},
                                               {QStringLiteral("mayBegin"), EventPhase::mayBegin}};
    // Only an absent key means no phase. A null or a value that is not a string reads as the empty
    // string, which is not in the table, and so throws.
    if (v.isUndefined()) return EventPhase::none;
    const auto it = phases.constFind(v.toString());
    if (it == phases.cend()) throw EventError{QStringLiteral("unknown phase %1").arg(v.toString())};
    return *it;
}

// A scroll at `point` (screen coordinates) by `by` [dx, dy] with the
// `modifiers` held; a trackpad's when it has a `phase` or a `momentum`
// phase, a mouse wheel's otherwise.
void scroll(Desktop& desk, const QJsonObject& o) {
    const QJsonArray point = o[QStringLiteral("point")].toArray();
    const QJsonArray by = o[QStringLiteral("by")].toArray();
    if (point.size() != 2 || by.size() != 2) {
        throw EventError{QStringLiteral("a scroll needs point [x, y] and by [dx, dy]")};
    }
    static const QHash<QString, std::uint64_t> keys = {
        {QStringLiteral("shift"), ModifierFlag::shift},
        {QStringLiteral("control"), ModifierFlag::control},
        {QStringLiteral("option"), ModifierFlag::option},
        {QStringLiteral("command"), ModifierFlag::command}};
    std::uint64_t flags = 0;
    // A missing "modifiers" is an empty array and leaves the flags at 0. Naming a key twice
    // changes nothing, since the bits are or-ed together.
    for (const QJsonValue& m : o[QStringLiteral("modifiers")].toArray()) {
        if (!keys.contains(m.toString())) {
            throw EventError{QStringLiteral("unknown modifier %1").arg(m.toString())};
        }
        flags |= keys.value(m.toString());
    }
    // The point is passed on as written, without the vertical flip that drag makes. Both phases
    // are looked up before the call, so an unknown name throws with nothing injected.
    desk.injectScroll(Point{point[0].toDouble(), point[1].toDouble()}, by[0].toDouble(),
                      by[1].toDouble(), phaseOf(o[QStringLiteral("phase")]),
                      phaseOf(o[QStringLiteral("momentum")]), flags);
}

// Carries out one event. The keys are tried in this order and only the first one found counts, so
// an event with both "launch" and "quit" just launches. An event with "advance" does nothing here,
// but its "at" still lengthens the run in playEvents.
void play(SimPlatform& platform, const QJsonObject& e) {
    Desktop& desk = platform.desktop();
    if (e.contains(QStringLiteral("launch"))) {
        if (const auto error =
                launchApplication(desk, e[QStringLiteral("launch")], QStringLiteral("launch"))) {
            throw EventError{*error};
        }
    } else if (e.contains(QStringLiteral("window"))) {
        window(desk, e[QStringLiteral("window")].toObject());
    } else if (e.contains(QStringLiteral("quit"))) {
        desk.terminate(e[QStringLiteral("quit")].toInt());
    } else if (e.contains(QStringLiteral("move"))) {
        const QJsonObject o = e[QStringLiteral("move")].toObject();
        desk.moveWindow(windowOf(desk, o), rectOf(o[QStringLiteral("frame")]));
    } else if (e.contains(QStringLiteral("close"))) {
        desk.closeWindow(windowOf(desk, e[QStringLiteral("close")].toObject()));
    } else if (e.contains(QStringLiteral("focus"))) {
        desk.focusWindow(windowOf(desk, e[QStringLiteral("focus")].toObject()));
    } else if (e.contains(QStringLiteral("drag"))) {
        drag(desk, e[QStringLiteral("drag")].toObject());
    } else if (e.contains(QStringLiteral("scroll"))) {
        scroll(desk, e[QStringLiteral("scroll")].toObject());
    } else if (e.contains(QStringLiteral("notify"))) {
        // "willPowerOff" comes from the workspace; the announcements are
        // distributed notifications.
        const QString name = e[QStringLiteral("notify")].toString();
        const bool workspace = name == WorkspaceNotification::willPowerOff;
        platform
            .notifications(workspace ? NotificationCenterKind::Workspace
                                     : NotificationCenterKind::Distributed)
            .post(name);
    } else if (!e.contains(QStringLiteral("advance"))) {
        throw EventError{QStringLiteral("unknown event")};
    }
}

// Prints the log lines written since the last call, with the virtual time.
class LogTail {
  public:
    // Reads the whole log file each time and prints from the first unseen line on. The text up to
    // a line's first space is replaced by the virtual time; in a line without a space indexOf
    // gives -1, so mid(0) keeps it whole. If the file cannot be opened, the position stays as it
    // was.
    void print(QTextStream& out, double now) {
        QFile file(Log::filePath());
        if (!file.open(QIODevice::ReadOnly)) return;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (; seen_ < lines.size(); ++seen_) {
            const QString& line = lines[seen_];
            if (line.isEmpty()) continue;
            out << QStringLiteral("%1  ").arg(now, 7, 'f', 2)
                << line.mid(line.indexOf(QLatin1Char(' ')) + 1) << "\n";
        }
        // A file ending in a newline splits into one extra empty string, and the next line will
        // take that place. "a\nb\n" gives three parts, so the index becomes 2, where a later "c"
        // appears. This relies on the log ending in a newline whenever it is read.
        seen_ = std::max<qsizetype>(0, lines.size() - 1);
    }

  private:
    qsizetype seen_ = 0;
};

// Prints the focus border whenever it appears, moves or goes, in
// accessibility coordinates like the windows.
class BorderTail {
  public:
    // Compares the described frame with the last one printed, so a border that stays put adds no
    // lines, however many ticks pass.
    void print(QTextStream& out, double now, const FloatingPanel& panel) {
        const QString shown = panel.isVisible()
                                  ? WindowManager::describe(Screens::toAX(panel.frame()))
                                  : QStringLiteral("oculto");
        if (shown == last_) return;
        last_ = shown;
        out << QStringLiteral("%1  [borde] ").arg(now, 7, 'f', 2) << shown << "\n";
    }

  private:
    // Starts as the word for hidden, so a border that has never been shown prints nothing.
    QString last_ = QStringLiteral("oculto");
};

void printEnd(QTextStream& out, AppState& state) {
    Platform& platform = Platform::current();
    const std::int32_t self = platform.apps().currentProcess().pid;
    out << "-- windows\n";
    for (const RunningApplication& app : platform.apps().running()) {
        // The program's own process is left out, so only the scenario's applications are listed.
        if (app.pid == self) continue;
        for (const AXElement& w : AX::windows(app.pid)) {
            const std::optional<Rect> frame = AX::frame(w);
            out << app.bundleIdentifier << " «"
                << AX::attribute<QString>(w, QStringLiteral("AXTitle")).value_or(QString()) << "» "
                << (frame ? WindowManager::describe(*frame) : QStringLiteral("?")) << "\n";
        }
    }
    out << "-- slots\n";
    for (const ScreenLayout& layout : state.library().active().screens) {
        for (const Slot& slot : layout.slots) {
            // A slot is shown by the first eight digits of its id in upper case. One with no stack
            // gets an empty list from value() and prints just its id and a colon.
            out << slot.id.toString(QUuid::WithoutBraces).toUpper().left(8) << ":";
            for (const WindowManager::Entry& e : state.windows().stacks.value(slot.id)) {
                // An entry can have a bundle but no window; the waiting word then stands where the
                // title would be.
                const QString title =
                    e.win ? AX::attribute<QString>(e.win->el, QStringLiteral("AXTitle"))
                                .value_or(QString())
                          : QStringLiteral("(espera)");
                out << " [" << e.bundle << " «" << title << "»]";
            }
            out << "\n";
        }
    }
}

}  // namespace

QJsonObject readScenarioObject(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Text that does not parse, or whose top level is not an object, gives an empty object too,
    // just like an unreadable file.
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Only the presence of a key counts, so an empty "events" list is enough to choose the engine.
bool wantsEngine(const QJsonObject& scenario) {
    return scenario.contains(QStringLiteral("workspace")) ||
           scenario.contains(QStringLiteral("events"));
}

bool writeWorkspace(const QJsonObject& scenario) {
    // Without a "workspace" nothing is touched, and a workspace file already there stays in use.
    if (!scenario.contains(QStringLiteral("workspace"))) return true;
    QFile file(WorkspaceStore::filePath());
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(scenario[QStringLiteral("workspace")].toObject()).toJson());
    return true;
}

std::optional<QString> playEvents(SimPlatform& platform, const QJsonObject& scenario,
                                  const std::function<void(double)>& tick) {
    QList<QJsonObject> events;
    for (const QJsonValue& v : scenario[QStringLiteral("events")].toArray())
        events.append(v.toObject());
    // The sort is stable, so events with the same "at" keep their written order, and a launch can
    // be followed by a move at the same time. A missing "at" counts as 0.
    std::stable_sort(events.begin(), events.end(), [](const QJsonObject& a, const QJsonObject& b) {
        return a[QStringLiteral("at")].toDouble() < b[QStringLiteral("at")].toDouble();
    });
    // The later of the two limits wins: with "until" 2 and a last event at 3.5, the run goes on to
    // 4.5.
    double end = scenario[QStringLiteral("until")].toDouble();
    for (const QJsonObject& e : events) end = std::max(end, e[QStringLiteral("at")].toDouble() + 1);
    VirtualMainLoop& clock = platform.clock();
    double now = 0;
    qsizetype next = 0;
    try {
        // Tenths of a second, so the log shows when each line was written.
        while (now <= end + 1e-9) {
            // Plays everything due before the clock moves on: an event at 0.25 waits for the step
            // at 0.3. The small tolerance is needed because ten additions of 0.1 give slightly
            // less than 1, and an event at 1 would otherwise slip a step.
            while (next < events.size() &&
                   events[next][QStringLiteral("at")].toDouble() <= now + 1e-9) {
                // The index goes up before play runs, so when play throws, the failing event is
                // next - 1 in the catch below.
                play(platform, events[next++]);
            }
            // The time is raised after the events are played, so what an event at 0 causes in this
            // step is reported to tick as 0.1.
            clock.advance(0.1);
            now += 0.1;
            tick(now);
        }
    } catch (const EventError& e) {
        return QStringLiteral("events[%1]: %2").arg(next - 1).arg(e.message);
    }
    return std::nullopt;
}

int runEngine(SimPlatform& platform, const QJsonObject& scenario, QTextStream& out,
              QTextStream& err) {
    // Written before the application state exists, so the file is in place for whatever reads it
    // from here on.
    if (!writeWorkspace(scenario)) return 1;
    AppState state;
    if (scenario[QStringLiteral("startup")].toBool()) {
        // The whole start-up of the application, as a launch runs it.
        state.start(StartupOptions{});
    } else {
        // Without "startup" only these parts are brought up, in this order: the screens, the
        // window engine, then the strips.
        state.refreshScreens();
        state.windows().start();
        // The strips' arrows and their scroll tap, as start-up makes them.
        state.strips().refresh();
    }
    // Both tails remember what they have printed, so they live outside the callback and last for
    // the whole run.
    LogTail tail;
    BorderTail border;
    const bool showBorder = scenario[QStringLiteral("border")].toBool();
    if (const std::optional<QString> error = playEvents(platform, scenario, [&](double now) {
            tail.print(out, now);
            if (showBorder) border.print(out, now, state.focusBorder().panel());
        })) {
        // Log lines from earlier steps have already gone to the output by now; only the end state
        // is left out.
        err << "ordivo-sim: " << *error << "\n";
        return 1;
    }
    printEnd(out, state);
    return 0;
}

}  // namespace ordivo::sim
