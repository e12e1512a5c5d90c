#include "engine/window_index.h"

#include <QDir>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

#include "app/ax.h"
#include "app/spaces.h"
#include "platform/desktop_entry.h"
#include "platform/platform.h"

namespace ordivo::WindowIndex {

namespace {

// An application that does not answer within this long keeps the listing
// waiting no longer: its windows then count as having no element.
constexpr double axTimeout = 0.25;
// Smaller windows are tool strips, badges and the like, not places to go.
constexpr double minimumSide = 100;

// A process's accessibility windows by window number; when two elements give
// one number, the first wins.
QHash<std::uint32_t, AXElement> axWindows(std::int32_t pid) {
    Accessibility& ax = Platform::current().ax();
    const AXElement app = ax.application(pid);
    ax.setMessagingTimeout(app, axTimeout);
    QHash<std::uint32_t, AXElement> out;
    const AXElementList windows =
        AX::attribute<AXElementList>(app, QStringLiteral("AXWindows")).value_or(AXElementList());
    for (const AXElement& w : windows) {
        const std::optional<std::uint32_t> number = ax.windowNumber(w);
        if (number && !out.contains(*number)) out.insert(*number, w);
    }
    return out;
}

// One pass over the window server's list: what it has read so far of each
// process, and which untitled windows of other desktops it already took.
class Listing {
  public:
    explicit Listing(const QList<Monitor>& screens)
        : screens_(screens),
          own_(Platform::current().apps().currentProcess().pid),
          snapshot_(Spaces::snapshot()) {
        for (const Monitor& m : screens) {
            if (m.space) shown_.insert(m.key + QLatin1Char('@') + *m.space);
        }
    }

    std::optional<Item> take(const WindowInfo& info);

  private:
    const std::optional<RunningApplication>& application(std::int32_t pid);
    const QHash<std::uint32_t, AXElement>& windowsOf(std::int32_t pid);
    QString placeOf(const Spaces::Place& where, std::int64_t space) const;

    const QList<Monitor>& screens_;
    const std::int32_t own_;
    const Spaces::Snapshot snapshot_;
    QSet<QString> shown_;
    QHash<std::int32_t, std::optional<RunningApplication>> apps_;
    QHash<std::int32_t, QHash<std::uint32_t, AXElement>> ax_;
    QSet<QString> takenUntitled_;
};

const std::optional<RunningApplication>& Listing::application(std::int32_t pid) {
    auto it = apps_.find(pid);
    if (it == apps_.end()) it = apps_.insert(pid, Platform::current().apps().byPid(pid));
    return *it;
}

const QHash<std::uint32_t, AXElement>& Listing::windowsOf(std::int32_t pid) {
    auto it = ax_.find(pid);
    if (it == ax_.end()) it = ax_.insert(pid, axWindows(pid));
    return *it;
}

QString Listing::placeOf(const Spaces::Place& where, std::int64_t space) const {
    QString place;
    for (const Monitor& m : screens_) {
        if (m.key == where.display) {
            place = m.name;
            break;
        }
    }
    const auto number = snapshot_.numbers.constFind(space);
    if (number == snapshot_.numbers.cend()) return place;
    const QString desktop = QStringLiteral("escritorio %1").arg(*number);
    // A monitor without a name leaves the desktop alone, not an empty field.
    return place.isEmpty() ? desktop : place + QStringLiteral(" · ") + desktop;
}

std::optional<Item> Listing::take(const WindowInfo& info) {
    if (info.layer != 0 || info.bounds.width() <= minimumSide ||
        info.bounds.height() <= minimumSide) {
        return std::nullopt;
    }
    const std::int32_t pid = info.ownerPid;
    if (info.number == 0 || pid <= 0 || pid == own_) return std::nullopt;
    const std::optional<RunningApplication>& app = application(pid);
    if (!app || app->terminated || !app->isRegular()) return std::nullopt;

    const std::optional<std::int64_t> space = Spaces::spaceID(info.number);
    if (!space) return std::nullopt;
    const auto where = snapshot_.byID.constFind(*space);
    if (where == snapshot_.byID.cend()) return std::nullopt;

    Item item;
    const QHash<std::uint32_t, AXElement>& windows = windowsOf(pid);
    if (const auto found = windows.constFind(info.number); found != windows.cend()) {
        if (!AX::isStandardWindow(*found)) return std::nullopt;
        item.element = *found;
        item.title = AX::attribute<QString>(*found, QStringLiteral("AXTitle")).value_or(QString());
    } else {
        // Accessibility lists every window of the desktops shown: one it
        // does not know there is minimised, closing or no real window.
        if (shown_.contains(where->display + QLatin1Char('@') + where->space)) return std::nullopt;
        item.title = info.name;
        if (item.title.isEmpty()) {
            // Untitled windows of a desktop out of sight cannot be told
            // apart: one stands for all of them.
            const QString key = QStringLiteral("%1@%2").arg(pid).arg(*space);
            if (takenUntitled_.contains(key)) return std::nullopt;
            takenUntitled_.insert(key);
        }
    }
    item.id = info.number;
    item.pid = pid;
    item.appName = app->localizedName;
    item.place = placeOf(*where, *space);
    if (!app->bundleLocation.isEmpty()) item.appPath = app->bundleLocation;
    if (item.title.isEmpty()) item.title = item.appName;
    return item;
}

// The application folders in the order their entries take precedence.
QStringList applicationFolders() {
    QStringList roots{Platform::current().paths().dataHome()};
    QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dirs.isEmpty()) dirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The XDG rules ignore relative paths.
        if (QDir::isAbsolutePath(dir)) roots.append(dir);
    }
    QStringList out;
    for (const QString& root : roots)
        out.append(QDir::cleanPath(root + QStringLiteral("/applications")));
    return out;
}

// What a launcher shows of an entry; none for one it leaves out.
std::optional<InstalledApp> launchable(const QString& path) {
    const DesktopEntry entry = DesktopEntry::fromFile(path);
    const auto is = [&entry](QStringView key, const char* value) {
        return entry.value(key) == QLatin1String(value);
    };
    if (!is(u"Type", "Application") || is(u"Hidden", "true") || is(u"NoDisplay", "true") ||
        entry.value(u"Exec").isEmpty()) {
        return std::nullopt;
    }
    InstalledApp app{path, entry.localizedValue(u"Name"), entry.value(u"Icon")};
    if (app.name.isEmpty()) return std::nullopt;
    return app;
}

}  // namespace

QList<Item> all(const QList<Monitor>& screens) {
    Listing listing(screens);
    QList<Item> out;
    for (const WindowInfo& info : Platform::current().windowServer().windowList(false)) {
        if (std::optional<Item> item = listing.take(info)) out.append(std::move(*item));
    }
    return out;
}

QList<Item> sorted(const QList<Item>& items, const QList<std::uint32_t>& order) {
    if (order.isEmpty()) return items;
    QHash<std::uint32_t, qsizetype> rank;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (!rank.contains(order[i])) rank.insert(order[i], i);
    }
    const auto rankOf = [&rank](const Item& item) {
        return rank.value(item.id, std::numeric_limits<qsizetype>::max());
    };
    QList<Item> out = items;
    std::stable_sort(out.begin(), out.end(),
                     [&rankOf](const Item& a, const Item& b) { return rankOf(a) < rankOf(b); });
    return out;
}

void bringToFront(std::int32_t pid, const AXElement& window) {
    Accessibility& ax = Platform::current().ax();
    ax.setAttribute(ax.application(pid), QStringLiteral("AXFrontmost"), true);
    ax.setAttribute(window, QStringLiteral("AXMain"), true);
    ax.performAction(window, QStringLiteral("AXRaise"));
}

void focus(const Item& item) {
    Platform& platform = Platform::current();
    Accessibility& ax = platform.ax();
    const AXElement app = ax.application(item.pid);
    const std::optional<RunningApplication> running = platform.apps().byPid(item.pid);
    if (running && !running->terminated && running->hidden) {
        ax.setAttribute(app, QStringLiteral("AXHidden"), false);
    }
    if (item.element) {
        bringToFront(item.pid, *item.element);
    } else {
        ax.setAttribute(app, QStringLiteral("AXFrontmost"), true);
    }
}

QList<InstalledApp> installedApps() {
    QList<InstalledApp> out;
    QSet<QString> seen;
    for (const QString& folder : applicationFolders()) {
        const QFileInfoList files = QDir(folder).entryInfoList(
            {QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo& file : files) {
            // The first folder with this name decides, even to leave it out.
            if (seen.contains(file.fileName())) continue;
            seen.insert(file.fileName());
            if (std::optional<InstalledApp> app = launchable(file.filePath())) out.append(*app);
        }
    }
    return out;
}

}  // namespace ordivo::WindowIndex
