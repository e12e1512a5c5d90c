/*
 * Builds up a simulated desktop from a JSON description. Small readers check the type and range of
 * each value and throw an Error naming the path of the bad key, such as screens[0].frame; the
 * loaders fill setup records from them and hand these to the Desktop. Order matters: sharing is
 * decided before screens are added, desktops follow their screen, and the main display and
 * frontmost application come after the things they name. Nothing is rolled back, so whatever was
 * added before an error stays on the desktop. Keys that no reader asks for are ignored.
 */
#include "platform/sim/scenario.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <limits>

namespace ordivo::sim {

namespace {

// Reading errors travel as an exception inside this file only; the public
// functions turn them into a message.
struct Error {
    QString message;
};

// Being [[noreturn]], this may end a function that returns a value, as in policy(), without a
// return after it.
[[noreturn]] void fail(const QString& where, const QString& what) {
    throw Error{where + QStringLiteral(": ") + what};
}

// Top-level keys have an empty `where` and stand alone, without a leading dot: "trusted", but
// "screens[0].frame" further in.
QString at(const QString& where, const QString& key) {
    return where.isEmpty() ? key : where + QLatin1Char('.') + key;
}

// The index counts from 0, so the second screen is reported as "screens[1]".
QString at(const QString& where, qsizetype index) {
    return where + QStringLiteral("[%1]").arg(index);
}

// A missing key reads as an undefined value, which is not a double either. Callers thus need no
// separate test for a required number, and optional ones must check contains() first.
double number(const QJsonValue& v, const QString& where) {
    if (!v.isDouble()) fail(where, QStringLiteral("expected a number"));
    return v.toDouble();
}

// Whole numbers within [low, high]: casting anything else to an integer type
// is undefined. Bounds stay within 2^53, where doubles are exact.
qint64 whole(const QJsonValue& v, const QString& where, qint64 low, qint64 high) {
    const double d = number(v, where);
    // The range is tested in negated form so that NaN, for which both comparisons are false, is
    // refused too. With bounds 0 to 10, 3 passes, 2.5 fails because its floor is 2, and 11 fails
    // the range.
    if (!(d >= double(low) && d <= double(high)) || d != std::floor(d)) {
        fail(where, QStringLiteral("expected a whole number from %1 to %2").arg(low).arg(high));
    }
    return qint64(d);
}

// Takes the bounds from the target type: 0 to 4294967295 for std::uint32_t, while qint64 is cut
// down to ±2^53. T's own limits must fit in qint64; an unsigned 64-bit maximum would turn into -1
// here.
template <typename T>
T whole(const QJsonValue& v, const QString& where) {
    constexpr qint64 exact = qint64(1) << 53;
    const qint64 low = std::max<qint64>(std::numeric_limits<T>::min(), -exact);
    const qint64 high = std::min<qint64>(std::numeric_limits<T>::max(), exact);
    return T(whole(v, where, low, high));
}

// Process ids: 0 stands for the next free one.
std::int32_t pidOf(const QJsonValue& v, const QString& where) {
    // Negative numbers are refused. The parent and frontmost ids are read through here as well, so
    // 0 passes this check for them too.
    return std::int32_t(whole(v, where, 0, std::numeric_limits<std::int32_t>::max()));
}

Size size(const QJsonValue& v, const QString& where) {
    // toArray() gives an empty array for anything that is not one, so it can be called before the
    // type is checked.
    const QJsonArray a = v.toArray();
    // Just the shape is checked here. Fractions and negative numbers pass.
    if (!v.isArray() || a.size() != 2) fail(where, QStringLiteral("expected [width, height]"));
    return Size{number(a[0], where), number(a[1], where)};
}

// Rectangles are [[x, y], [width, height]].
Rect rect(const QJsonValue& v, const QString& where) {
    const QJsonArray a = v.toArray();
    // The short-circuit order matters: a[0] is looked at only once two entries are known to exist.
    // The second entry is left to size(), which has its own message.
    if (!v.isArray() || a.size() != 2 || !a[0].isArray() || a[0].toArray().size() != 2) {
        fail(where, QStringLiteral("expected [[x, y], [width, height]]"));
    }
    const QJsonArray o = a[0].toArray();
    return Rect(Point{number(o[0], where), number(o[1], where)}, size(a[1], where));
}

// Only an absent key gets the fallback. A key set to null is present and fails.
bool boolean(const QJsonObject& o, const QString& key, bool fallback, const QString& where) {
    if (!o.contains(key)) return fallback;
    if (!o[key].isBool()) fail(at(where, key), QStringLiteral("expected true or false"));
    return o[key].toBool();
}

// An absent key and an empty string both come back empty, so callers that must keep a default, as
// for "uuid" and "subrole", test contains() first.
QString text(const QJsonObject& o, const QString& key, const QString& where) {
    if (!o.contains(key)) return QString();
    if (!o[key].isString()) fail(at(where, key), QStringLiteral("expected a string"));
    return o[key].toString();
}

// An absent list reads as empty, so the loops over it simply do not run.
QJsonArray array(const QJsonObject& o, const QString& key, const QString& where) {
    if (!o.contains(key)) return {};
    if (!o[key].isArray()) fail(at(where, key), QStringLiteral("expected a list"));
    return o[key].toArray();
}

// Also fails on a missing value, so it suits entries that have to be there.
QJsonObject object(const QJsonValue& v, const QString& where) {
    if (!v.isObject()) fail(where, QStringLiteral("expected an object"));
    return v.toObject();
}

DesktopSetup desktopSetup(const QJsonObject& o, const QString& where) {
    DesktopSetup d;
    if (o.contains(QStringLiteral("id")))
        d.id = whole<qint64>(o[QStringLiteral("id")], at(where, QStringLiteral("id")));
    d.uuid = text(o, QStringLiteral("uuid"), where);
    if (boolean(o, QStringLiteral("fullScreen"), false, where)) d.type = fullScreenType;
    // Read after "fullScreen" so that an explicit type wins when both are given.
    if (o.contains(QStringLiteral("type")))
        d.type = whole<int>(o[QStringLiteral("type")], at(where, QStringLiteral("type")));
    d.idAsId64 = boolean(o, QStringLiteral("idAsId64"), false, where);
    return d;
}

// Adds a set of desktops and shows its "current" one (the first by default).
void loadDesktops(Desktop& desktop, std::uint32_t display, const QJsonArray& list,
                  const QJsonValue& current, const QString& where, const QString& currentWhere) {
    // Desktops are added in list order. If the third entry is bad, the first two are already on
    // the desktop.
    for (qsizetype i = 0; i < list.size(); ++i) {
        desktop.addDesktop(display, desktopSetup(object(list[i], at(where, i)), at(where, i)));
    }
    // Done after the loop, since the id must name a desktop that has been added. Only a missing
    // key skips the switch; null reaches whole() and is reported.
    if (!current.isUndefined()) desktop.switchToDesktop(whole<qint64>(current, currentWhere));
}

void loadScreen(Desktop& desktop, const QJsonObject& o, const QString& where) {
    ScreenSetup s;
    s.name = text(o, QStringLiteral("name"), where);
    // Covers a missing name and an empty one alike.
    if (s.name.isEmpty()) s.name = QStringLiteral("Monitor");
    if (o.contains(QStringLiteral("number"))) {
        const QJsonValue n = o[QStringLiteral("number")];
        // Three cases: a missing key keeps the setup's default number, null makes a screen without
        // a number, and anything else must fit in 32 bits.
        if (n.isNull()) {
            s.numberless = true;
        } else {
            s.number = whole<std::uint32_t>(n, at(where, QStringLiteral("number")));
        }
    }
    if (o.contains(QStringLiteral("uuid"))) s.uuid = text(o, QStringLiteral("uuid"), where);
    // The one key a screen must have: if it is missing, rect() sees an undefined value and fails.
    s.frame = rect(o[QStringLiteral("frame")], at(where, QStringLiteral("frame")));
    if (o.contains(QStringLiteral("visibleFrame"))) {
        s.visibleFrame =
            rect(o[QStringLiteral("visibleFrame")], at(where, QStringLiteral("visibleFrame")));
    }
    if (o.contains(QStringLiteral("scale"))) {
        s.scale = number(o[QStringLiteral("scale")], at(where, QStringLiteral("scale")));
    }
    // The desktops have to wait for this call, because they are attached under the number it
    // returns, which need not appear in the scenario.
    const std::uint32_t display = desktop.addScreen(s);
    loadDesktops(desktop, display, array(o, QStringLiteral("desktops"), where),
                 o[QStringLiteral("currentDesktop")], at(where, QStringLiteral("desktops")),
                 at(where, QStringLiteral("currentDesktop")));
}

// Switches default to an ordinary window that can be read, moved and resized, so a scenario lists
// only the deviations. The other optional keys are guarded by contains(), which leaves the
// defaults of WindowSetup in force.
WindowSetup windowSetup(const QJsonObject& o, const QString& where) {
    WindowSetup w;
    w.title = text(o, QStringLiteral("title"), where);
    if (o.contains(QStringLiteral("frame"))) {
        w.frame = rect(o[QStringLiteral("frame")], at(where, QStringLiteral("frame")));
    }
    if (o.contains(QStringLiteral("subrole")))
        w.subrole = text(o, QStringLiteral("subrole"), where);
    w.minimized = boolean(o, QStringLiteral("minimized"), false, where);
    w.fullScreen = boolean(o, QStringLiteral("fullScreen"), false, where);
    w.minimizedReadable = boolean(o, QStringLiteral("minimizedReadable"), true, where);
    // One key sets both flags, so position and size become unreadable together.
    const bool frameReadable = boolean(o, QStringLiteral("frameReadable"), true, where);
    w.positionReadable = frameReadable;
    w.sizeReadable = frameReadable;
    w.positionSettable = boolean(o, QStringLiteral("positionSettable"), true, where);
    w.sizeSettable = boolean(o, QStringLiteral("sizeSettable"), true, where);
    w.numberReadable = boolean(o, QStringLiteral("numberReadable"), true, where);
    w.hasCloseButton = boolean(o, QStringLiteral("closeButton"), true, where);
    w.observable = boolean(o, QStringLiteral("observable"), true, where);
    if (o.contains(QStringLiteral("minimumSize"))) {
        w.minimumSize =
            size(o[QStringLiteral("minimumSize")], at(where, QStringLiteral("minimumSize")));
    }
    if (o.contains(QStringLiteral("refusedSize"))) {
        w.refusedSize =
            size(o[QStringLiteral("refusedSize")], at(where, QStringLiteral("refusedSize")));
    }
    if (o.contains(QStringLiteral("number"))) {
        w.number =
            whole<std::uint32_t>(o[QStringLiteral("number")], at(where, QStringLiteral("number")));
    }
    if (o.contains(QStringLiteral("desktop"))) {
        w.desktop =
            whole<qint64>(o[QStringLiteral("desktop")], at(where, QStringLiteral("desktop")));
    }
    return w;
}

// A missing or empty policy means regular. The match is case-sensitive, so "Regular" is an error.
ActivationPolicy policy(const QJsonObject& o, const QString& where) {
    const QString p = text(o, QStringLiteral("policy"), where);
    if (p.isEmpty() || p == QLatin1String("regular")) return ActivationPolicy::Regular;
    if (p == QLatin1String("accessory")) return ActivationPolicy::Accessory;
    if (p == QLatin1String("prohibited")) return ActivationPolicy::Prohibited;
    fail(at(where, QStringLiteral("policy")),
         QStringLiteral("expected \"regular\", \"accessory\" or \"prohibited\""));
}

void loadApplication(Desktop& desktop, const QJsonObject& o, const QString& where) {
    AppSetup a;
    if (o.contains(QStringLiteral("pid")))
        a.pid = pidOf(o[QStringLiteral("pid")], at(where, QStringLiteral("pid")));
    a.bundleIdentifier = text(o, QStringLiteral("bundle"), where);
    a.name = text(o, QStringLiteral("name"), where);
    a.policy = policy(o, where);
    a.hidden = boolean(o, QStringLiteral("hidden"), false, where);
    a.bundleLocation = text(o, QStringLiteral("location"), where);
    // The guard keeps "not given" apart from false: without it, each application would get an
    // explicit false. The fallback passed to boolean() is therefore not used.
    if (o.contains(QStringLiteral("enhancedUserInterface"))) {
        a.enhancedUserInterface = boolean(o, QStringLiteral("enhancedUserInterface"), false, where);
    }
    if (o.contains(QStringLiteral("observerCreateError"))) {
        a.observerCreateError = whole<int>(o[QStringLiteral("observerCreateError")],
                                           at(where, QStringLiteral("observerCreateError")));
    }
    if (o.contains(QStringLiteral("answersFromAttempt"))) {
        a.answersFromAttempt = whole<int>(o[QStringLiteral("answersFromAttempt")],
                                          at(where, QStringLiteral("answersFromAttempt")));
    }
    a.windowsReadable = boolean(o, QStringLiteral("windowsReadable"), true, where);
    a.commandLine = text(o, QStringLiteral("commandLine"), where);
    if (o.contains(QStringLiteral("parentPid"))) {
        a.parentPid = pidOf(o[QStringLiteral("parentPid")], at(where, QStringLiteral("parentPid")));
    }
    // Launched before its windows because they need the real process id. a.pid may have been left
    // for the desktop to choose, so only the returned value is used below.
    const qint32 pid = desktop.launch(a);
    // Read after the launch: a bad window list is reported while the application is already
    // running.
    const QJsonArray windows = array(o, QStringLiteral("windows"), where);
    // Listed front to back: the first one ends up in front.
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        // The path uses the index from the file although the loop runs backwards. With three
        // windows they are added as 2, 1, 0, and an error in the last one still reads
        // "windows[2]".
        const QString w = at(at(where, QStringLiteral("windows")), i);
        desktop.addWindow(pid, windowSetup(object(windows[i], w), w));
    }
}

void loadSwitches(Desktop& desktop, const QJsonObject& o) {
    // Accepts one switch for all functions or an object with one per function. If the key is
    // missing, the desktop's present setting is left alone.
    const QJsonValue fns = o[QStringLiteral("privateFunctions")];
    if (fns.isBool()) {
        desktop.setPrivateFunctionsAvailable(fns.toBool());
    } else if (fns.isObject()) {
        const QJsonObject f = fns.toObject();
        const QString where = QStringLiteral("privateFunctions");
        // Functions not listed count as available, so {"spacesForWindows": false} turns off just
        // that one.
        desktop.setPrivateFunctions(boolean(f, QStringLiteral("mainConnection"), true, where),
                                    boolean(f, QStringLiteral("managedDisplaySpaces"), true, where),
                                    boolean(f, QStringLiteral("spacesForWindows"), true, where));
    } else if (!fns.isUndefined()) {
        // Reached by null, numbers, strings and lists; only a missing key passes silently.
        fail(QStringLiteral("privateFunctions"),
             QStringLiteral("expected true, false or an object"));
    }
    // Unlike the functions above, this is set on each load: without the key, trust goes back to
    // true.
    desktop.setTrusted(boolean(o, QStringLiteral("trusted"), true, QString()));
}

void load(Desktop& desktop, const QJsonObject& o) {
    loadSwitches(desktop, o);
    // The presence of the key alone decides the mode. Its value is checked further down, once the
    // screens are in.
    const bool shared = o.contains(QStringLiteral("sharedDesktops"));
    // Called with false as well, so a scenario without the key switches sharing off.
    desktop.setSharedDesktops(shared);
    const QJsonArray screens = array(o, QStringLiteral("screens"), QString());
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const QString where = at(QStringLiteral("screens"), i);
        loadScreen(desktop, object(screens[i], where), where);
    }
    if (shared) {
        const QString where = QStringLiteral("sharedDesktops");
        const QJsonObject s = object(o[where], where);
        // The shared set belongs to no single screen, so 0 is passed as the display.
        loadDesktops(desktop, 0, array(s, QStringLiteral("desktops"), where),
                     s[QStringLiteral("current")], at(where, QStringLiteral("desktops")),
                     at(where, QStringLiteral("current")));
    }
    // Comes after the screens, whose numbers it refers to.
    if (o.contains(QStringLiteral("mainDisplay"))) {
        desktop.setMainDisplay(
            whole<std::uint32_t>(o[QStringLiteral("mainDisplay")], QStringLiteral("mainDisplay")));
    }
    const QJsonArray apps = array(o, QStringLiteral("applications"), QString());
    for (qsizetype i = 0; i < apps.size(); ++i) {
        const QString where = at(QStringLiteral("applications"), i);
        loadApplication(desktop, object(apps[i], where), where);
    }
    // Comes last, since activating needs the application to be running. The scenario can name it
    // only by process id, so that application should be given a fixed "pid".
    if (o.contains(QStringLiteral("frontmost"))) {
        desktop.activate(pidOf(o[QStringLiteral("frontmost")], QStringLiteral("frontmost")));
    }
}

}  // namespace

// An empty result means success. After an error the desktop is partly filled, so start again with
// a fresh one rather than loading into it twice.
std::optional<QString> loadScenario(Desktop& desktop, const QJsonObject& scenario) {
    try {
        load(desktop, scenario);
    } catch (const Error& e) {
        return e.message;
    }
    return std::nullopt;
}

// Adds one application to a desktop that is already set up, by the same rules as in a scenario.
// `where` opens the path in error messages. If a window entry is bad, the application and the
// windows added before it remain.
std::optional<QString> launchApplication(Desktop& desktop, const QJsonValue& application,
                                         const QString& where) {
    try {
        loadApplication(desktop, object(application, where), where);
    } catch (const Error& e) {
        return e.message;
    }
    return std::nullopt;
}

std::optional<QString> loadScenarioFile(Desktop& desktop, const QString& path) {
    QFile file(path);
    // File and syntax errors carry the file's path. Errors in the content come from loadScenario()
    // and carry only the path of the key.
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: cannot be read").arg(path);
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError) {
        return QStringLiteral("%1: %2 at offset %3")
            .arg(path, error.errorString())
            .arg(error.offset);
    }
    // A list at the top level is valid JSON and parses without error, so it has to be refused
    // separately.
    if (!doc.isObject()) return QStringLiteral("%1: expected a JSON object").arg(path);
    return loadScenario(desktop, doc.object());
}

}  // namespace ordivo::sim
