// Generated scenarios: many applications and windows over three monitors.
#include "scenario_gen.h"

#include <QJsonArray>
#include <QString>

namespace ordivo::sim {

namespace {

// Builds two scenarios entirely by arithmetic, with no random values, so the same arguments give
// the same JSON. Small helpers make rectangles, ids, applications and slots, and the two generate
// functions put them together into screens, running applications, a workspace and timed events.
// The parts refer to each other only by value: pids, bundle names, window titles and screen keys
// are computed again wherever they are needed, so a change to one formula or literal has to reach
// every place that repeats it.
constexpr int kFirstPid = 3001;
// The grid slots of the first two monitors: columns and rows.
constexpr int kGridA[2] = {3, 3};
constexpr int kGridB[2] = {5, 2};

// Nested as [[x, y], [w, h]]. Window and monitor frames pass whole coordinates, while slots pass
// fractions of their screen from 0 to 1.
QJsonArray rect(double x, double y, double w, double h) {
    return QJsonArray{QJsonArray{x, y}, QJsonArray{w, h}};
}

// The slot number goes into the first hex group, so slot 0 gives A0000000-… and slot 19 gives
// A0000013-…. Ids stay distinct as long as the numbers do.
QString slotId(int n) {
    return QStringLiteral("%1-0000-0000-0000-000000000000")
        .arg(QString::number(0xA0000000u + unsigned(n), 16).toUpper());
}

QString bundleOf(int app) {
    return QStringLiteral("com.example.app%1").arg(app);
}

QString titleOf(int window) {
    return QStringLiteral("v%1").arg(window);
}

// The desktop's uuid is derived from its number. The screen keys of the layouts join this screen
// uuid and that DESK-n with an @, so both must stay in step.
QJsonObject screen(const QString& name, const QString& uuid, const QJsonArray& frame, int desk) {
    return QJsonObject{
        {QStringLiteral("name"), name},
        {QStringLiteral("uuid"), uuid},
        {QStringLiteral("frame"), frame},
        {QStringLiteral("desktops"),
         QJsonArray{QJsonObject{{QStringLiteral("id"), desk},
                                {QStringLiteral("uuid"), QStringLiteral("DESK-%1").arg(desk)}}}}};
}

// Application `app` with its windows, spread over the first monitor.
QJsonObject application(int app, int perApp) {
    QJsonArray windows;
    for (int w = 0; w < perApp; ++w) {
        // The remainders keep x within 40 to 939 and y within 60 to 459, so a 700 × 500 window
        // ends at 1639 × 959 at most, inside a 1920 × 1080 monitor. Window 2 of application 1
        // lands at x = 40 + 143 = 183 and y = 60 + 91 = 151.
        const double x = 40 + (app * 37 + w * 53) % 900;
        const double y = 60 + (app * 29 + w * 31) % 400;
        windows.append(QJsonObject{{QStringLiteral("title"), titleOf(w)},
                                   {QStringLiteral("frame"), rect(x, y, 700, 500)}});
    }
    return QJsonObject{{QStringLiteral("pid"), kFirstPid + app},
                       {QStringLiteral("bundle"), bundleOf(app)},
                       {QStringLiteral("name"), QStringLiteral("app%1").arg(app)},
                       {QStringLiteral("windows"), windows}};
}

// The grid slots of a `cols` × `rows` layout, numbered from `first`.
QJsonArray gridSlots(int cols, int rows, int first, const QList<QJsonObject>& contents) {
    QJsonArray slots;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            // Row by row: in the 5 × 2 grid that starts at 9, row 1 and column 2 give 9 + 5 + 2 =
            // 16.
            const int n = first + r * cols + c;
            QJsonObject slot = contents[n];
            slot[QStringLiteral("id")] = slotId(n);
            // The casts matter, as integer division would put every slot at 0. Slot 16 gets x 0.4,
            // y 0.5, width 0.2 and height 0.5.
            slot[QStringLiteral("rect")] =
                rect(double(c) / cols, double(r) / rows, 1.0 / cols, 1.0 / rows);
            slots.append(slot);
        }
    }
    return slots;
}

QJsonObject layout(const QString& key, const QJsonArray& slots) {
    return QJsonObject{{QStringLiteral("screenKey"), key}, {QStringLiteral("slots"), slots}};
}

// What each slot waits for: application a goes to slot a mod 20 (the last
// one is the strip), each of its windows by title, plus one untitled place
// for a later window of every fifth application.
QList<QJsonObject> slotContents(int apps, int perApp, int slotCount) {
    // Two parallel lists per slot: entry i of the bundles belongs with entry i of the titles, so
    // every append to one needs an append to the other.
    QList<QJsonArray> bundles(slotCount);
    QList<QJsonArray> titles(slotCount);
    for (int a = 0; a < apps; ++a) {
        // Applications wrap around the slots: with 20 slots, applications 3 and 23 share slot 3.
        // The slot count must be above zero.
        const int s = a % slotCount;
        for (int w = 0; w < perApp; ++w) {
            bundles[s].append(bundleOf(a));
            titles[s].append(titleOf(w));
        }
        if (a % 5 == 0) {
            bundles[s].append(bundleOf(a));
            titles[s].append(QString());
        }
    }
    QList<QJsonObject> out;
    for (int s = 0; s < slotCount; ++s) {
        out.append(QJsonObject{{QStringLiteral("apps"), bundles[s]},
                               {QStringLiteral("titles"), titles[s]}});
    }
    return out;
}

QJsonObject workspace(int apps, int perApp) {
    const int gridA = kGridA[0] * kGridA[1];
    const int gridB = kGridB[0] * kGridB[1];
    // 9 + 10 + 1 = 20 entries: 0 to 8 for the first grid, 9 to 18 for the second and 19 for the
    // strip. Numbering runs on across monitors, which keeps the slot ids unique.
    const QList<QJsonObject> contents = slotContents(apps, perApp, gridA + gridB + 1);
    QJsonObject strip = contents.last();
    strip[QStringLiteral("id")] = slotId(gridA + gridB);
    strip[QStringLiteral("rect")] = rect(0, 0, 1, 1);
    strip[QStringLiteral("mode")] = QStringLiteral("strip");
    const QJsonArray layouts{
        layout(QStringLiteral("SCREEN-A@DESK-1"), gridSlots(kGridA[0], kGridA[1], 0, contents)),
        layout(QStringLiteral("SCREEN-B@DESK-2"), gridSlots(kGridB[0], kGridB[1], gridA, contents)),
        layout(QStringLiteral("SCREEN-C@DESK-3"), QJsonArray{strip}),
    };
    // The same id names the only item and is repeated as the active and default one, so all three
    // must agree.
    const QString id = QStringLiteral("11111111-1111-1111-1111-111111111111");
    const QJsonObject item{{QStringLiteral("id"), id},
                           {QStringLiteral("name"), QStringLiteral("Principal")},
                           {QStringLiteral("screens"), layouts},
                           {QStringLiteral("actions"), QJsonArray{}}};
    return QJsonObject{{QStringLiteral("items"), QJsonArray{item}},
                       {QStringLiteral("activeID"), id},
                       {QStringLiteral("defaultID"), id}};
}

// The kind is itself the key of the payload, as in {"at": 5.5, "focus": {…}}.
QJsonObject event(double at, const QString& kind, const QJsonValue& what) {
    return QJsonObject{{QStringLiteral("at"), at}, {kind, what}};
}

// Finds a window by pid and title, so both must be formed exactly as application() forms them.
QJsonObject windowRef(int app, int window) {
    return QJsonObject{{QStringLiteral("pid"), kFirstPid + app},
                       {QStringLiteral("title"), titleOf(window)}};
}

// The last fifth of the applications launch one after another from 1 s on;
// then moves, a Shift drag, a focus change and new windows.
QJsonArray events(int apps, int perApp, int firstLaunched) {
    QJsonArray out;
    for (int a = firstLaunched; a < apps; ++a) {
        // Launch times repeat after twenty: the first is at 1.0 s, the twentieth at 2.9 s and the
        // twenty-first at 1.0 s again. All launches therefore come before the moves at 4 s,
        // however many there are, but the array is not strictly in time order.
        out.append(event(1.0 + 0.1 * ((a - firstLaunched) % 20), QStringLiteral("launch"),
                         application(a, perApp)));
    }
    // With few applications this includes ones that launched late: of 10, numbers 8 and 9 start at
    // 1.0 and 1.1 s and are moved at 4 s.
    for (int a = 0; a < std::min(apps, 10); ++a) {
        QJsonObject move = windowRef(a, 0);
        move[QStringLiteral("frame")] = rect(300 + a * 10, 200, 640, 480);
        out.append(event(4.0, QStringLiteral("move"), move));
    }
    // The drag takes application 1, which exists only from two applications up.
    if (apps > 1) {
        QJsonObject drag = windowRef(1, 0);
        drag[QStringLiteral("by")] = QJsonArray{-500, 0};
        drag[QStringLiteral("shift")] = true;
        out.append(event(5.0, QStringLiteral("drag"), drag));
    }
    out.append(event(5.5, QStringLiteral("focus"), windowRef(0, 0)));
    // The same every-fifth rule as in slotContents(), limited to applications running from the
    // start. The title is not one that titleOf() makes, so it equals none of the titles listed in
    // the slots.
    for (int a = 0; a < firstLaunched; a += 5) {
        const QJsonObject window{{QStringLiteral("pid"), kFirstPid + a},
                                 {QStringLiteral("title"), QStringLiteral("nueva")},
                                 {QStringLiteral("frame"), rect(500, 300, 600, 400)}};
        out.append(event(6.0, QStringLiteral("window"), window));
    }
    return out;
}

// Wheel steps over the middle of the strip's monitor, one a second from 2 s.
QJsonArray stripSteps(int count) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        // The point is the centre of the 2560 × 1440 monitor in generateStripScenario(). Integer
        // division makes blocks of fifteen: steps 0 to 14 scroll by -1, 15 to 29 by 1, so the
        // direction first turns at 17 s.
        const QJsonObject scroll{{QStringLiteral("point"), QJsonArray{1280, 720}},
                                 {QStringLiteral("by"), QJsonArray{0, (i / 15) % 2 == 0 ? -1 : 1}},
                                 {QStringLiteral("modifiers"),
                                  QJsonArray{QStringLiteral("control"), QStringLiteral("option")}}};
        out.append(event(2.0 + i, QStringLiteral("scroll"), scroll));
    }
    return out;
}

}  // namespace

QJsonObject generateStripScenario(int apps, int perApp) {
    QJsonArray running;
    QJsonArray bundles;
    QJsonArray titles;
    // One pass fills the running applications and the slot's two parallel lists, so the strip
    // lists exactly the windows that exist: 2 applications with 3 windows each give 6 entries.
    for (int a = 0; a < apps; ++a) {
        running.append(application(a, perApp));
        for (int w = 0; w < perApp; ++w) {
            bundles.append(bundleOf(a));
            titles.append(titleOf(w));
        }
    }
    const QJsonObject strip{{QStringLiteral("id"), slotId(0)},
                            {QStringLiteral("rect"), rect(0, 0, 1, 1)},
                            {QStringLiteral("mode"), QStringLiteral("strip")},
                            {QStringLiteral("apps"), bundles},
                            {QStringLiteral("titles"), titles}};
    const QString id = QStringLiteral("11111111-1111-1111-1111-111111111111");
    const QJsonObject item{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), QStringLiteral("Principal")},
        {QStringLiteral("screens"),
         QJsonArray{layout(QStringLiteral("SCREEN-A@DESK-1"), QJsonArray{strip})}},
        {QStringLiteral("actions"), QJsonArray{}}};
    // Four blocks of fifteen, so the steps add up to zero. The last comes at 61 s and the run ends
    // at 64 s, which leaves three seconds after it.
    constexpr int kSteps = 60;
    return QJsonObject{
        {QStringLiteral("screens"),
         QJsonArray{screen(QStringLiteral("Pantalla A"), QStringLiteral("SCREEN-A"),
                           rect(0, 0, 2560, 1440), 1)}},
        {QStringLiteral("applications"), running},
        {QStringLiteral("workspace"), QJsonObject{{QStringLiteral("items"), QJsonArray{item}},
                                                  {QStringLiteral("activeID"), id},
                                                  {QStringLiteral("defaultID"), id}}},
        {QStringLiteral("events"), stripSteps(kSteps)},
        {QStringLiteral("until"), 2.0 + kSteps + 2}};
}

QJsonObject generateScenario(int apps, int perApp) {
    // The monitors stand side by side: each x is the sum of the widths before it, 1920 and then
    // 1920 + 2560 = 4480. Uuids and desktop numbers must match the screen keys in workspace().
    const QJsonArray screens{
        screen(QStringLiteral("Pantalla A"), QStringLiteral("SCREEN-A"), rect(0, 0, 1920, 1080), 1),
        screen(QStringLiteral("Pantalla B"), QStringLiteral("SCREEN-B"), rect(1920, 0, 2560, 1440),
               2),
        screen(QStringLiteral("Pantalla C"), QStringLiteral("SCREEN-C"), rect(4480, 0, 3440, 1440),
               3),
    };
    // Integer division rounds the launching share down: 12 applications give 10 running and 2
    // launched, and fewer than 5 give no launches. The loop below and events() split at this same
    // number, so each application appears exactly once.
    const int firstLaunched = apps - apps / 5;
    QJsonArray running;
    for (int a = 0; a < firstLaunched; ++a) running.append(application(a, perApp));
    // The workspace gets the full count, so slots already list the applications that launch later.
    return QJsonObject{{QStringLiteral("screens"), screens},
                       {QStringLiteral("applications"), running},
                       {QStringLiteral("workspace"), workspace(apps, perApp)},
                       {QStringLiteral("events"), events(apps, perApp, firstLaunched)},
                       {QStringLiteral("until"), 61}};
}

}  // namespace ordivo::sim
