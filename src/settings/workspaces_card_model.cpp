/*
 * Turns stored workspaces into what the settings card shows: tidied names, labels, application
 * lists and the grouped slots. The functions keep no state between calls; what they need of the
 * system arrives as arguments, apart from the default locale and the desktop entries that appName
 * reads from disk. The set of live layout keys splits the work: savedApps and groups start from
 * it, staleLayouts picks the layouts outside it, and staleAppCount and staleText then describe
 * that remainder.
 */
#include "settings/workspaces_card_model.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>

#include "platform/applications.h"
#include "platform/desktop_entry.h"
#include "platform/file_dates.h"

namespace ordivo::WorkspacesCardModel {

namespace {

bool isTerminal(const Slot& slot) {
    return slot.companion && *slot.companion == Companion::terminal;
}

// The installed file's name without ".desktop" or ".app".
QString bareFileName(const QString& location) {
    QString name = QFileInfo(location).fileName();
    for (const QString& suffix : {QStringLiteral(".desktop"), QStringLiteral(".app")}) {
        if (name.endsWith(suffix)) name.chop(suffix.size());
    }
    return name;
}

}  // namespace

QStringList hotKeyCaps(int number) {
    if (number < 1 || number > 9) return {};
    return {QStringLiteral("⌃"), QStringLiteral("⌥"), QString::number(number)};
}

// Returns nothing when there is nothing to save, either because the name is blank or because it
// equals the stored one after tidying. Control characters and line separators each become one
// space, so a pasted tab still parts two words.
std::optional<QString> renamed(const QString& typed, const QString& stored) {
    QString folded;
    folded.reserve(typed.size());
    for (const QChar c : typed) {
        const QChar::Category kind = c.category();
        const bool control = kind == QChar::Other_Control || kind == QChar::Separator_Line ||
                             kind == QChar::Separator_Paragraph;
        folded.append(control ? QChar(u' ') : c);
    }
    QString name = folded.trimmed();
    // Whole characters: a letter beyond the 16-bit range is never split.
    qsizetype cut = 0;
    // count advances by characters and cut by 16-bit units: a letter, a surrogate pair and a
    // letter take cut through 1, 3 and 4. The bound check keeps a lone high surrogate at the end
    // from pushing cut past the text.
    for (qsizetype count = 0; cut < name.size() && count < kMaxNameLength; ++count) {
        cut += name[cut].isHighSurrogate() && cut + 1 < name.size() ? 2 : 1;
    }
    // Trimmed again, as the cut may fall right after a space.
    name = name.left(cut).trimmed();
    if (name.isEmpty() || name == stored) return std::nullopt;
    return name;
}

// Copies whitespace as it is and opens up only long runs: a run of 16 stays whole, while 17 plain
// letters gain 16 zero-width spaces and come out 33 long. The result is for display, since it may
// no longer equal the name.
QString breakableName(const QString& name) {
    // Runs of this many characters or fewer wrap as words do.
    constexpr qsizetype kLongestWord = 16;
    QString out;
    out.reserve(name.size() * 2);
    qsizetype start = 0;
    while (start < name.size()) {
        qsizetype end = start;
        while (end < name.size() && !name[end].isSpace()) ++end;
        const QString word = name.mid(start, end - start);
        if (word.size() <= kLongestWord) {
            out += word;
        } else {
            for (qsizetype i = 0; i < word.size(); ++i) {
                out += word[i];
                // A zero-width space is a place to break a line and shows
                // nothing; a pair of surrogates stays whole.
                if (i + 1 < word.size() && !word[i].isHighSurrogate()) out += QChar(0x200B);
            }
        }
        while (end < name.size() && name[end].isSpace()) out += name[end++];
        start = end;
    }
    return out;
}

QString actionsLabel(qsizetype count) {
    if (count <= 0) return QStringLiteral("Acciones");
    return QStringLiteral("Acciones · %1").arg(count);
}

QString actionsAccessibleName(const QString& workspaceName) {
    return QStringLiteral("Acciones al entrar a %1").arg(workspaceName);
}

QString starToolTip(bool isDefault) {
    return isDefault ? QStringLiteral("Es el que carga al iniciar el equipo")
                     : QStringLiteral("Cargar este al iniciar el equipo");
}

// Sorting gives the same list for the same apps whatever order values() yields, so
// AppIconStrip::setApps can recognise an unchanged one. Apps with no location on this system are
// left out, and the header's count therefore leaves them out too.
QList<SavedApp> savedApps(const Workspace& workspace, const QSet<QString>& live,
                          const Applications& apps) {
    QStringList bundles = workspace.apps(live).values();
    std::sort(bundles.begin(), bundles.end());
    QList<SavedApp> out;
    for (const QString& bundle : bundles) {
        const std::optional<QString> location = apps.applicationLocation(bundle);
        if (!location || location->isEmpty()) continue;
        out.append({bundle, *location, QFileInfo(*location).completeBaseName()});
    }
    return out;
}

QString savedAppsHeader(qsizetype count) {
    if (count <= 0)
        return QStringLiteral(
            "Sin apps guardadas: suelta ventanas en sus casillas y quedan grabadas aquí.");
    if (count == 1) return QStringLiteral("1 app guardada · se abre al entrar a este espacio");
    return QStringLiteral("%1 apps guardadas · se abren al entrar a este espacio").arg(count);
}

QString savedAtText(std::optional<double> savedAt) {
    if (!savedAt)
        return QStringLiteral("Sin fecha de guardado todavía: se anota con el próximo cambio.");
    // The stored seconds are shifted to the 1970 epoch and then multiplied by 1000, as Qt counts
    // milliseconds.
    const QDateTime at =
        QDateTime::fromMSecsSinceEpoch(qint64((*savedAt + FileDates::kUnixToReference) * 1000.0));
    const QLocale locale;
    // Hours and minutes in the locale's own style, without the seconds.
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // "H:mm:ss" becomes "H:mm"; a format without seconds is unchanged.
    time.remove(QStringLiteral(":ss"));
    return QStringLiteral("Guardado el %1, %2")
        .arg(locale.toString(at.date(), QStringLiteral("d MMM yyyy")),
             locale.toString(at.time(), time));
}

QList<ScreenLayout> staleLayouts(const Workspace& workspace, const QSet<QString>& live) {
    QList<ScreenLayout> out;
    for (const ScreenLayout& layout : workspace.screens) {
        if (!live.contains(layout.screenKey)) out.append(layout);
    }
    return out;
}

// The set counts an app once however many stale layouts hold it; terminal slots add nothing.
int staleAppCount(const QList<ScreenLayout>& stale) {
    QSet<QString> bundles;
    for (const ScreenLayout& layout : stale) {
        for (const Slot& slot : layout.slots) {
            if (isTerminal(slot)) continue;
            for (const QString& app : slot.apps) bundles.insert(app);
        }
    }
    return int(bundles.size());
}

QString staleText(qsizetype layouts, int apps) {
    const QString head =
        layouts == 1
            ? QStringLiteral("1 grid de un monitor o escritorio que ya no está")
            : QStringLiteral("%1 grids de monitores o escritorios que ya no están").arg(layouts);
    if (apps == 1) return head + QStringLiteral(" (1 app). No se abre.");
    if (apps >= 2) return head + QStringLiteral(" (%1 apps). No se abren.").arg(apps);
    return head + QLatin1Char('.');
}

bool listsApps(const Slot& slot) {
    return !slot.apps.isEmpty() && !isTerminal(slot);
}

// A 1920 by 1080 frame gives about 1.78, and 5120 by 1440 gives 3.56, capped to 2.4. A height of 1
// or less counts as 1, which avoids dividing by zero.
double miniatureRatio(const std::optional<Rect>& visibleFrame) {
    if (!visibleFrame) return 1.6;
    const double height = visibleFrame->height() <= 1 ? 1 : visibleFrame->height();
    return std::min(visibleFrame->width() / height, 2.4);
}

// Makes one group per live layout that has at least one slot listing apps, ordered by monitor
// position and then desktop number; ties keep their stored order.
QList<Group> groups(const Workspace& workspace, const QSet<QString>& live,
                    const QList<Screen>& screens, const Spaces::Snapshot& snapshot) {
    struct Sorted {
        int monitor;
        int desktop;
        Group group;
    };
    std::vector<Sorted> sorted;
    for (const ScreenLayout& layout : workspace.screens) {
        if (!live.contains(layout.screenKey)) continue;
        if (std::none_of(layout.slots.begin(), layout.slots.end(), listsApps)) continue;
        const QString display = layout.displayKey();
        // Stays 99 when no connected screen has the layout's display key, which puts the group
        // after those of the monitors found.
        int monitor = 99;
        std::optional<Rect> visible;
        QString header = QStringLiteral("Monitor");
        for (int i = 0; i < screens.size(); ++i) {
            if (screens[i].key != display) continue;
            monitor = i;
            visible = screens[i].visibleFrame();
            header = screens[i].name;
            break;
        }
        const std::optional<int> desktop = snapshot.number(layout.screenKey);
        if (desktop) header += QStringLiteral(" · escritorio %1").arg(*desktop);
        Group group{layout.screenKey, header, miniatureRatio(visible), {}};
        // Holds the rectangles of all slots, including those that get no line, so that i still
        // picks out the line's own slot.
        std::vector<Rect> rects;
        for (const Slot& slot : layout.slots) rects.push_back(slot.rect);
        for (int i = 0; i < layout.slots.size(); ++i) {
            const Slot& slot = layout.slots[i];
            if (listsApps(slot)) group.lines.append({slot.id, rects, i, slot.apps});
        }
        // A layout without a desktop number counts as 0 and so sorts before desktop 1 of its
        // monitor.
        sorted.push_back({monitor, desktop.value_or(0), std::move(group)});
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Sorted& a, const Sorted& b) {
        return std::pair(a.monitor, a.desktop) < std::pair(b.monitor, b.desktop);
    });
    QList<Group> out;
    for (Sorted& s : sorted) out.append(std::move(s.group));
    return out;
}

// The linear search keeps the order of first appearance: a, b, a becomes a with 2 and b with 1.
QList<Chip> chips(const QStringList& bundles) {
    QList<Chip> out;
    for (const QString& bundle : bundles) {
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const Chip& chip) { return chip.bundle == bundle; });
        if (it == out.end())
            out.append({bundle, 1});
        else
            ++it->count;
    }
    return out;
}

// Tries the entry's localized name, then the file name, and gives the bare identifier when the app
// has no location, so an app that savedApps would leave out still gets a label.
QString appName(const QString& bundle, const Applications& apps) {
    const std::optional<QString> location = apps.applicationLocation(bundle);
    if (!location || location->isEmpty()) return bundle;
    if (location->endsWith(QStringLiteral(".desktop"))) {
        const QString name = DesktopEntry::fromFile(*location).localizedValue(u"Name");
        if (!name.trimmed().isEmpty()) return name;
    }
    return bareFileName(*location);
}

QString chipLabel(const QString& name, int count) {
    if (count >= 2) return QStringLiteral("%1 ×%2").arg(name).arg(count);
    return name;
}

QString chipRemoveToolTip(const QString& name) {
    return QStringLiteral("Quitar %1 de esta casilla: ya no se abre ni se acomoda aquí").arg(name);
}

}  // namespace ordivo::WorkspacesCardModel
