/*
 * Takes chord clicks on other applications' windows and turns them into records. A press runs
 * inside the tap callback through callback, handle and element, which decide at once whether it is
 * withheld; the slower work in point is posted to the main loop. There the window is captured, and
 * the capture's callback saves the marked picture, describes the element and calls finish. That
 * hands the record to the question bubble or appends it to items_, where unread_ counts the newest
 * ones until take is called. Pictures on disk follow these lists through sweep.
 */
#include "agents/pointer_controller.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "agents/mcp_tools.h"
#include "agents/point_flash.h"
#include "app/ax.h"
#include "app/defaults_keys.h"
#include "app/log.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "finding/window_shots.h"
#include "platform/platform.h"
#include "platform/window_layers.h"

namespace ordivo {

namespace {

// The system dock's application id: its windows are never pointed at.
const QString kDockId = QStringLiteral("com.apple.dock");

// Control is in the mask but not in the chord, so holding it as well makes the comparison in
// handle fail. Shift is outside the mask and changes nothing there: option, command and shift
// still reduce to the chord.
constexpr std::uint64_t kChordFlags =
    ModifierFlag::control | ModifierFlag::option | ModifierFlag::command;
constexpr std::uint64_t kChord = ModifierFlag::option | ModifierFlag::command;

void log(const QString& line) {
    Log::info(QStringLiteral("señalar: ") + line);
}

// The top edge of the first screen, which flips display coordinates into
// screen coordinates; 0 without a screen.
double firstScreenTop() {
    const QList<DisplayInfo> screens = Platform::current().displays().screens();
    return screens.isEmpty() ? 0 : screens.first().frame.maxY();
}

std::optional<RunningApplication> runningApp(std::int32_t pid) {
    return Platform::current().apps().byPid(pid);
}

}  // namespace

PointerController::PointerController(std::function<bool()> editing)
    : editing_(std::move(editing)) {}

PointerController::~PointerController() = default;

bool PointerController::enabled() {
    return Platform::current().defaults().get(Keys::pointer);
}

QString PointerController::dir() {
    return Platform::current().paths().appFolder() + QStringLiteral("/Señalado");
}

void PointerController::start() {
    Platform& platform = Platform::current();
    // An existing tap is kept, so repeated calls are harmless. After a failed creation tap_ stays
    // null and the next call tries again.
    if (tap_ || !platform.ax().isTrusted()) return;
    EventTapOptions options;
    // Releases are listened for too, because a withheld press needs its release withheld as well.
    options.mask = eventMask({EventType::LeftMouseDown, EventType::LeftMouseUp});
    // Shift may be held too: it sends the record to the question bubble.
    options.clickModifiers = {kChord, kChord | ModifierFlag::shift};
    tap_ = platform.input().createEventTap(
        options, [this](const InputEvent& event) { return callback(event); });
    if (!tap_) {
        log(QStringLiteral("no se pudo escuchar el clic"));
        return;
    }
    tap_->setEnabled(true);
    log(QStringLiteral("Super+Alt+clic listo"));
}

TapResult PointerController::callback(const InputEvent& event) {
    if (event.type == EventType::TapDisabledByTimeout ||
        event.type == EventType::TapDisabledByUserInput) {
        // The system switches a tap off when its callback is slow or on certain user input.
        // Without turning it on again no further click would arrive.
        if (tap_) tap_->setEnabled(true);
        return event;
    }
    // An empty result withholds the event from the application below; returning the event lets it
    // travel on.
    if (handle(event)) return std::nullopt;
    return event;
}

bool PointerController::handle(const InputEvent& event) {
    // Reading the flag also clears it, so one taken press withholds one release. The release after
    // that passes through.
    if (event.type == EventType::LeftMouseUp) return std::exchange(swallowUp_, false);
    if (event.type != EventType::LeftMouseDown) return false;
    // These checks and the two below return before swallowUp_ is set, so a press that is let
    // through keeps its release.
    if (!enabled() || (event.modifierFlags & kChordFlags) != kChord) return false;
    if (editing_ && editing_()) return false;
    const Point at = event.globalLocation;
    if (onOwnWindow(at)) return false;
    // Set before the search, since a press that finds no element is withheld too and its release
    // must follow it.
    swallowUp_ = true;
    const std::optional<Hit> hit = element(at);
    if (!hit) {
        // A square of 32 centred on the click: at 100,200 it runs from 84,184 to 116,216.
        PointFlash::show(Rect(at.x - 16, at.y - 16, 32, 32), at, true);
        return true;
    }
    const bool ask = (event.modifierFlags & ModifierFlag::shift) != 0;
    // The element is found during the press, but the rest waits for the loop so that the tap
    // callback returns quickly. The controller may be gone by then, which the guarded pointer
    // reveals.
    const QPointer<PointerController> self(this);
    Platform::current().loop().post([self, found = *hit, at, ask] {
        if (self) self->point(found, at, ask);
    });
    return true;
}

bool PointerController::onOwnWindow(Point global) const {
    // Top-level widgets exist only with a QApplication; under a plain core application there is no
    // own window to hit.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return false;
    // Display coordinates grow downwards and the frames compared below grow upwards. With a first
    // screen top of 1080, a click at y 100 becomes 980.
    const Point p(global.x, firstScreenTop() - global.y);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Hidden, click-through and almost transparent windows do not count as hit, so the click
        // can still point at what lies beneath them.
        if (!w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents) ||
            w->windowOpacity() <= 0.1) {
            continue;
        }
        const auto* panel = qobject_cast<FloatingPanel*>(w);
        if (panel && panel->ignoresMouseEvents()) continue;
        const Rect frame = panel ? panel->frame() : ScreenSpace::fromQt(w->frameGeometry());
        if (!frame.contains(p)) continue;
        log(QStringLiteral("clic dentro de «%1» de Ordivo, sigue de largo").arg(w->windowTitle()));
        return true;
    }
    return false;
}

// Walks the window list and returns the first element that an eligible process reports at the
// point. The window number, frame and name of the hit come from the list entry, not from the
// element.
std::optional<PointerController::Hit> PointerController::element(Point at) {
    Platform& platform = Platform::current();
    const std::int32_t own = platform.apps().currentProcess().pid;
    std::optional<std::int32_t> dock;
    for (const RunningApplication& app : platform.apps().running()) {
        if (app.bundleIdentifier == kDockId) dock = app.pid;
    }
    Accessibility& ax = platform.ax();
    QStringList tried;
    for (const WindowInfo& info : platform.windowServer().windowList(true)) {
        // Without a running dock the optional is empty and equals no pid, so that test then
        // excludes nothing.
        const std::int32_t pid = info.ownerPid;
        // The desktop's own panels and docks are passed over like the dock.
        if (pid == 0 || pid == own || pid == dock || info.layer == WindowLayers::desktopPanel) {
            continue;
        }
        if (info.layer > 999 || info.alpha <= 0.1 || !info.bounds.contains(at)) continue;
        // The blank after the number keeps pid 12 from matching an entry of pid 123. A process is
        // asked once, because the query names the application and the point, and a second window
        // would get the same answer.
        const QString asked = QString::number(pid) + QLatin1Char(' ');
        if (std::any_of(tried.cbegin(), tried.cend(),
                        [&asked](const QString& t) { return t.startsWith(asked); })) {
            continue;
        }
        const AXResult<AXElement> found = ax.elementAtPosition(
            ax.application(pid), Point(double(float(at.x)), double(float(at.y))));
        // An answer that is only the application itself counts as nothing found, and the walk goes
        // on. An element without a readable role is accepted.
        if (found.succeeded() && AX::attribute<QString>(*found.value, QStringLiteral("AXRole")) !=
                                     QStringLiteral("AXApplication")) {
            if (AX::attribute<QString>(*found.value, QStringLiteral("AXRole")) ==
                QStringLiteral("AXWindow")) {
                noteWindowFallback(pid);
            }
            return Hit{*found.value, pid, info.number, info.bounds, info.name};
        }
        const QString owner = info.ownerName.isEmpty() ? QStringLiteral("?") : info.ownerName;
        // Code 0 in the log marks a process that answered with just its application element; other
        // numbers are the error of the query.
        tried.append(asked + owner +
                     QStringLiteral(" (%1)").arg(found.succeeded() ? 0 : found.code));
    }
    QStringList quoted;
    for (const QString& t : std::as_const(tried))
        quoted.append(QLatin1Char('"') + t + QLatin1Char('"'));
    log(QStringLiteral("nada bajo el puntero en %1,%2; probé [%3]")
            .arg(qint64(at.x))
            .arg(qint64(at.y))
            .arg(quoted.join(QStringLiteral(", "))));
    return std::nullopt;
}

void PointerController::noteWindowFallback(std::int32_t pid) {
    const QString note = Platform::current().ax().innerElementsNote(pid);
    // The set holds note texts, not pids, so two processes with the same note produce one log
    // line.
    if (note.isEmpty() || notedFallbacks_.contains(note)) return;
    notedFallbacks_.insert(note);
    log(note);
}

void PointerController::point(const Hit& hit, Point at, bool ask) {
    Platform& platform = Platform::current();
    const std::optional<RunningApplication> running = runningApp(hit.pid);
    const QString app =
        running && !running->localizedName.isEmpty() ? running->localizedName : QStringLiteral("?");
    QString title;
    if (const auto window = AX::attribute<AXElement>(hit.el, QStringLiteral("AXWindow"))) {
        title = AX::attribute<QString>(*window, QStringLiteral("AXTitle")).value_or(QString());
    }
    // The list's window name stands in when the element has no window or that window has no title.
    if (title.isEmpty()) title = hit.windowName;
    const Rect rect = AX::frame(hit.el).value_or(Rect(at.x - 12, at.y - 12, 24, 24));
    const QString bundle = running ? running->bundleIdentifier : QString();
    // Checked once name, title and bundle are known and before any capture, so a blocked window
    // leaves no picture and no record.
    if (MCPTools::isBlocked(app, title, bundle, MCPTools::blockList())) {
        log(QStringLiteral("%1 está en la lista de no capturar").arg(app));
        PointFlash::show(rect, at, true);
        return;
    }
    PointFlash::show(rect, at, false);

    Pointed record;
    record.app = app;
    record.windowTitle = title;
    record.frame = rect;
    record.click = at;
    if (running && !running->bundleLocation.isEmpty()) {
        const QIcon icon = platform.apps().iconForFile(running->bundleLocation);
        if (!icon.isNull()) record.icon = icon.pixmap(64, 64).toImage();
    }
    const QPointer<PointerController> self(this);
    // Copied out of the hit, which belongs to the posted task and may be gone when the capture
    // answers.
    const AXElement el = hit.el;
    const std::uint32_t number = hit.window;
    const Rect windowFrame = hit.windowFrame;
    WindowShots::capture(
        {number}, std::nullopt, false,
        [self, record, el, number, windowFrame, ask](const WindowShots::Shots& shots) mutable {
            if (!self) return;
            // A missing shot yields a null image. The record is still finished then, just without
            // a picture, as it is when saving fails.
            const QImage shot = shots.value(number);
            if (!shot.isNull()) {
                QDir().mkpath(dir());
                const QString file = dir() + QLatin1Char('/') +
                                     QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() +
                                     QStringLiteral(".png");
                if (marked(shot, windowFrame, record.frame, record.click).save(file, "PNG")) {
                    record.image = file;
                }
            }
            record.date = Platform::current().loop().dateNow();
            // Read after the capture, so the texts show the element as it is now, not as it was at
            // the press.
            record.element = describe(el);
            self->finish(std::move(record), ask);
        });
}

void PointerController::finish(Pointed record, bool ask) {
    // A record for the bubble is not stored, counted or swept for. Its picture survives later
    // sweeps only while the bubble names it.
    if (ask) {
        if (bubble_.open) {
            bubble_.open(record);
        } else {
            log(QStringLiteral("la burbuja de preguntas no está disponible"));
        }
        return;
    }
    // Copied first, because the record is moved away on the next line and the log still needs the
    // name.
    const QString app = record.app;
    items_.append(std::move(record));
    // Capped like the list, so unread_ never exceeds the number of items, which take relies on. A
    // seventh unread record drops the oldest and leaves the count at 6.
    unread_ = std::min(unread_ + 1, kept);
    while (items_.size() > kept) items_.removeFirst();
    QList<std::optional<QString>> keeping;
    for (const Pointed& p : std::as_const(items_)) keeping.append(p.image);
    // Runs after the trimming, so the picture of a dropped record goes with it.
    sweep(keeping);
    log(QStringLiteral("%1, %2 sin ver").arg(app).arg(unread_));
}

// Deletes whatever in the pointing folder is not named by the given list or the bubble. Names are
// compared without their path, and hidden entries and subfolders are removed too, so nothing else
// can be stored there.
void PointerController::sweep(const QList<std::optional<QString>>& keeping) const {
    QSet<QString> keep;
    for (const std::optional<QString>& image : keeping) {
        if (image) keep.insert(QFileInfo(*image).fileName());
    }
    if (bubble_.imageName) {
        if (const std::optional<QString> name = bubble_.imageName()) {
            keep.insert(QFileInfo(*name).fileName());
        }
    }
    QDir folder(dir());
    const QFileInfoList entries =
        folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (keep.contains(entry.fileName())) continue;
        // A link to a folder is removed as a link; following it would empty a folder elsewhere.
        if (entry.isDir() && !entry.isSymLink()) {
            QDir(entry.filePath()).removeRecursively();
        } else {
            QFile::remove(entry.filePath());
        }
    }
}

QPair<QList<Pointed>, bool> PointerController::take() {
    QPair<QList<Pointed>, bool> out;
    if (unread_ >= 1) {
        // With 5 items and 2 unread this copies from index 3, the last two. The records stay in
        // items_, so a second call returns the newest again with false.
        out = {items_.mid(items_.size() - unread_), true};
    } else if (!items_.isEmpty()) {
        out = {{items_.last()}, false};
    }
    unread_ = 0;
    return out;
}

}  // namespace ordivo
