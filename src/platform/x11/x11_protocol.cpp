/*
 * Turns words read from X window properties into bounded lengths and process ids, and converts
 * between a client's rectangle and its outer frame in both directions. The readers clamp or reject
 * values first, so the frame arithmetic that takes their results stays far from overflow. Identity
 * matching compares a window's class hints with a list of desktop entries, which is read from disk
 * once and kept for the life of the process. That list is the one piece of shared state; the other
 * functions depend on their arguments alone.
 */
#include "platform/x11/x11_protocol.h"

#include <QDirIterator>
#include <QMutex>
#include <QStandardPaths>
#include <algorithm>

#include "platform/desktop_entry.h"

namespace ordivo::x11 {

namespace {

int screenLength(std::uint32_t value) {
    // The minimum is taken while the value is still unsigned, so 0xFFFFFFFF becomes 32767 and not
    // -1.
    return int(std::min<std::uint32_t>(value, kLargestScreenLength));
}

}  // namespace

Extents extentsFrom(std::span<const std::uint32_t> words) {
    if (words.size() < 4) return {};
    return Extents{screenLength(words[0]), screenLength(words[1]), screenLength(words[2]),
                   screenLength(words[3])};
}

Extents clientSideExtentsFrom(std::span<const std::uint32_t> words, QSize window) {
    const Extents e = extentsFrom(words);
    // Margins that meet or cross are dropped as a whole set: left 60 and right 40 on a window 100
    // wide give zeros on all four sides.
    if (e.left + e.right >= window.width() || e.top + e.bottom >= window.height()) return {};
    return e;
}

std::int32_t pidFrom(std::span<const std::uint32_t> words) {
    // Compared as unsigned, so a word with the top bit set is rejected here and cannot turn into a
    // negative id.
    if (words.empty() || words[0] > std::uint32_t(kLargestPid)) return 0;
    return std::int32_t(words[0]);
}

bool fixedSizeFrom(std::span<const std::uint32_t> hints) {
    // Flags, four obsolete words, then the minimum and the maximum size.
    constexpr std::uint32_t minSize = 1u << 4, maxSize = 1u << 5;
    // Index 8, the maximum height, is the last word read, hence nine words.
    if (hints.size() < 9 || !(hints[0] & minSize) || !(hints[0] & maxSize)) return false;
    return screenLength(hints[5]) == screenLength(hints[7]) &&
           screenLength(hints[6]) == screenLength(hints[8]);
}

QRect outerFrame(const QRect& client, const Extents& frame, const Extents& gtk) {
    // A client at (100, 100) of 800x600 under a 30 pixel title bar gives (100, 70) 800x630. With
    // shadows of 20 on each side and no frame it gives (120, 120) 760x560.
    return QRect(client.x() - frame.left + gtk.left, client.y() - frame.top + gtk.top,
                 client.width() + frame.left + frame.right - gtk.left - gtk.right,
                 client.height() + frame.top + frame.bottom - gtk.top - gtk.bottom);
}

std::array<std::uint32_t, 5> moveResizeData(const QRect& outer, const Extents& frame,
                                            const Extents& gtk, bool position, bool size) {
    constexpr std::uint32_t northWestGravity = 1;
    constexpr std::uint32_t fromTool = 2u << 12;
    std::uint32_t flags = northWestGravity | fromTool;
    // Bits 8 to 11 mark x, y, width and height as present. The words are filled in either way; the
    // flags decide which ones count.
    if (position) flags |= (1u << 8) | (1u << 9);
    if (size) flags |= (1u << 10) | (1u << 11);
    // With NorthWest gravity x, y place the frame's corner; the size always
    // names the client window, shadows of client-side decorations included.
    const int width = outer.width() - frame.left - frame.right + gtk.left + gtk.right;
    const int height = outer.height() - frame.top - frame.bottom + gtk.top + gtk.bottom;
    // Undoes outerFrame: 760x560 at (120, 120) with shadows of 20 goes back to 800x600 at (100,
    // 100). Negative coordinates travel as two's complement, and sizes stop at 1 because X has no
    // empty windows.
    return {flags, static_cast<std::uint32_t>(outer.x() - gtk.left),
            static_cast<std::uint32_t>(outer.y() - gtk.top),
            static_cast<std::uint32_t>(std::max(1, width)),
            static_cast<std::uint32_t>(std::max(1, height))};
}

QString subroleFor(WindowType type, bool transientFor, bool modal) {
    if (modal || type == WindowType::Dialog) return QStringLiteral("AXDialog");
    switch (type) {
        case WindowType::None:
            return transientFor ? QStringLiteral("AXDialog") : QStringLiteral("AXStandardWindow");
        case WindowType::Normal:
            return QStringLiteral("AXStandardWindow");
        case WindowType::Utility:
        case WindowType::Toolbar:
            return QStringLiteral("AXFloatingWindow");
        default:
            return QStringLiteral("AXUnknown");
    }
}

bool isNeverListed(WindowType type) {
    switch (type) {
        case WindowType::Desktop:
        case WindowType::Dock:
        case WindowType::Splash:
        case WindowType::Notification:
        case WindowType::Tooltip:
        case WindowType::Menu:
            return true;
        default:
            return false;
    }
}

QString applicationIdentity(const WindowClassHints& hints, const QList<DesktopEntryInfo>& entries,
                            DesktopEntryInfo* entry) {
    // An empty first argument matches nothing; otherwise a window without hints would match an
    // entry without StartupWMClass.
    auto same = [](const QString& a, const QString& b) {
        return !a.isEmpty() && a.compare(b, Qt::CaseInsensitive) == 0;
    };
    auto find = [&](auto matches) -> const DesktopEntryInfo* {
        for (const DesktopEntryInfo& e : entries) {
            if (matches(e)) return &e;
        }
        return nullptr;
    };
    const DesktopEntryInfo* found =
        find([&](const DesktopEntryInfo& e) { return same(hints.gtkApplicationId, e.id); });
    // Each pass goes through the whole list before a weaker one starts, so an early weak match
    // cannot beat a later strong one.
    if (!found) {
        found = find([&](const DesktopEntryInfo& e) {
            return same(e.startupWMClass, hints.className) ||
                   same(e.startupWMClass, hints.instance);
        });
    }
    if (!found) {
        found = find([&](const DesktopEntryInfo& e) {
            return same(hints.instance, e.id) || same(hints.className, e.id);
        });
    }
    if (found) {
        if (entry) *entry = *found;
        return found->id;
    }
    // Without a match `entry` is left untouched.
    return hints.className.isEmpty() ? hints.instance : hints.className;
}

namespace {

DesktopEntryInfo readEntry(const QString& path, const QString& id) {
    const DesktopEntry entry = DesktopEntry::fromFile(path);
    DesktopEntryInfo info;
    info.id = id;
    info.path = path;
    info.startupWMClass = entry.value(u"StartupWMClass");
    info.name = entry.localizedValue(u"Name");
    return info;
}

}  // namespace

const QList<DesktopEntryInfo>& installedDesktopEntries() {
    static QMutex mutex;
    static QList<DesktopEntryInfo> entries;
    static bool loaded = false;
    QMutexLocker lock(&mutex);
    if (loaded) return entries;
    // Set before the scan, so an empty result is final too. The list never changes after this
    // call, which lets callers read the returned reference without the lock.
    loaded = true;
    QStringList seen;
    // Earlier folders win: the user's own entries shadow the system's.
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The id is the path below the folder with slashes turned into dashes:
            // "kde/foo.desktop" becomes "kde-foo".
            QString id = path.mid(folder.size() + 1);
            id.chop(int(sizeof(".desktop") - 1));
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            if (seen.contains(id)) continue;
            seen.append(id);
            entries.append(readEntry(path, id));
        }
    }
    return entries;
}

}  // namespace ordivo::x11
