/*
 * Holds the arithmetic and text rules behind the bars and draws nothing itself. Widths, capsules
 * and drop places are computed from the numbers passed in, so the same input gives the same
 * geometry. Only two parts reach further: installedAppName asks the platform where an application
 * is installed, which barLabel needs for windows without a title, and BarScroll carries a running
 * sum from one scroll event to the next.
 */
#include "companions/tab_bar_model.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "app/model/workspace_model.h"
#include "platform/desktop_entry.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace ordivo {

std::optional<QString> installedAppName(const QString& bundle) {
    const std::optional<QString> location = Platform::current().apps().applicationLocation(bundle);
    if (!location) return std::nullopt;
    QString name;
    // What file browsers show for a desktop entry.
    if (location->endsWith(QLatin1String(".desktop")))
        name = DesktopEntry::fromFile(*location).localizedValue(u"Name");
    // Covers a location that is not a desktop entry as well as an entry that yields no name.
    if (name.isEmpty()) name = QFileInfo(*location).fileName();
    name.remove(QLatin1String(".app"));
    return name;
}

QString barLabel(const QString& bundle, const QString& title) {
    if (!title.isEmpty()) return title;
    return installedAppName(bundle).value_or(bundle);
}

namespace TabBarLayout {

double pillWidth(double available, int count, double spacing) {
    if (count <= 0) return 0;
    // Three pills in 500 points with spacing 5 get (500 - 10) / 3 = 163.3 each; two would get
    // 247.5 and are held at 240.
    return std::min((available - spacing * (count - 1)) / count, maxPillWidth);
}

int dropPosition(int position, double translation, double pillWidth, double spacing, int count) {
    const double step = pillWidth + spacing;
    // With pills of 100 and spacing 5 a step is 105, so a drag of 60 rounds to one place and a
    // drag of 50 to none.
    const int steps = step > 0 ? int(std::lround(translation / step)) : 0;
    return std::clamp(position + steps, 0, std::max(0, count - 1));
}

QList<QRectF> capsules(const QRectF& bar, int count) {
    QList<QRectF> out;
    if (count <= 0) return out;
    const double left = bar.left() + collapsedPadding;
    const double width = bar.width() - 2 * collapsedPadding;
    const double each = std::max(0.0, (width - capsuleSpacing * (count - 1)) / count);
    const double top = bar.center().y() - capsuleHeight / 2;
    for (int i = 0; i < count; ++i) {
        out.append(QRectF(left + i * (each + capsuleSpacing), top, each, capsuleHeight));
    }
    return out;
}

}  // namespace TabBarLayout

namespace StripBarLayout {

QList<double> capsuleWidths(const QList<double>& shares, double trackWidth) {
    double total = 0;
    for (double share : shares) total += share;
    if (total <= 1) total = 1;
    // One spacing is set aside per window. Three shares of 0.5 in a track of 309 leave 300, and
    // their total of 1.5 scales them to 100 each. Totals below 1 are not stretched, so a lone 0.5
    // fills about half the track. The minimum width can push a crowded row past the track.
    const double room = trackWidth - capsuleSpacing * shares.size();
    QList<double> out;
    for (double share : shares) out.append(std::max(minCapsule, share * room / total));
    return out;
}

QList<QRectF> capsules(const QList<double>& shares, const QRectF& track) {
    const QList<double> widths = capsuleWidths(shares, track.width());
    double used = 0;
    for (double w : widths) used += w;
    if (!widths.isEmpty()) used += capsuleSpacing * (widths.size() - 1);
    double x = track.center().x() - used / 2;
    const double top = track.center().y() - capsuleHeight / 2;
    QList<QRectF> out;
    for (double w : widths) {
        out.append(QRectF(x, top, w, capsuleHeight));
        x += w + capsuleSpacing;
    }
    return out;
}

QString widthLabel(const QList<StripBarItem>& items, int focused) {
    const auto it = std::find_if(items.begin(), items.end(),
                                 [focused](const StripBarItem& i) { return i.index == focused; });
    // No item has the focused index, so a fixed label stands in.
    if (it == items.end()) return QStringLiteral("⅔");
    if (it->width < 0.4) return QStringLiteral("⅓");
    if (it->width < 0.6) return QStringLiteral("½");
    if (it->width < 0.9) return QStringLiteral("⅔");
    return QStringLiteral("1");
}

bool showsDot(int index, const QSet<int>& visible, int focused) {
    return index != focused && visible.contains(index);
}

}  // namespace StripBarLayout

double BarHeights::of(const Slot& slot, bool expanded) {
    if (slot.companion == Companion::terminal) return terminal;
    if (!expanded) return collapsed;
    return slot.mode == SlotMode::strip ? stripExpanded : tabsExpanded;
}

int BarScroll::feed(double deltaX, double deltaY, bool precise, int phase, int momentumPhase) {
    // A wheel that scrolls by lines says how many; as points they add up
    // to a step every few notches.
    const double scale = precise ? 1 : pointsPerLine;
    // The larger axis wins and a tie goes to the vertical one; horizontal movement counts with its
    // sign turned.
    const double d = std::abs(deltaX) > std::abs(deltaY) ? -deltaX : deltaY;
    accum_ += d * scale;
    int step = 0;
    if (std::abs(accum_) > threshold) {
        step = accum_ > 0 ? 1 : -1;
        // The excess is dropped: a jump of 100 points makes one step, not two. Exactly 40 makes
        // none.
        accum_ = 0;
    }
    // Runs after the step is decided, so the closing event can still make one.
    if (phase == EventPhase::ended || momentumPhase == EventPhase::ended) accum_ = 0;
    return step;
}

}  // namespace ordivo
