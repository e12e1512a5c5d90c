#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <optional>

namespace ordivo {

struct Slot;

// One tab of a stacked slot: `id` is the entry's position in the slot's
// stack (counted over every entry, also those still waiting for a window),
// which the engine's activate and moveTab take.
struct BarTab {
    int id = 0;
    QString bundle;
    QString title;
    friend bool operator==(const BarTab&, const BarTab&) = default;
};

// One window of a strip bar, in strip order.
struct StripBarItem {
    int index = 0;  // position in the slot's stack
    QString bundle;
    QString title;
    double width = 0;  // share of the slot's content width
    friend bool operator==(const StripBarItem&, const StripBarItem&) = default;
};

// What a tab pill or a strip chip reads: the window's title, else the name
// of the application installed for the bundle identifier without ".app",
// else the identifier itself.
QString barLabel(const QString& bundle, const QString& title);
// The installed application's name as the file browser shows it, every
// ".app" removed; none when no application is installed for the identifier.
std::optional<QString> installedAppName(const QString& bundle);

// The geometry of the tab bar's two faces.
namespace TabBarLayout {
inline constexpr double collapsedPadding = 10;
inline constexpr double capsuleSpacing = 4;
inline constexpr double capsuleHeight = 4;
inline constexpr double pillSpacing = 5;
inline constexpr double maxPillWidth = 240;

// The width of every pill in a row `available` wide.
double pillWidth(double available, int count, double spacing);
// Where a pill at `position`, dragged by `translation`, lands: the nearest
// whole number of pill steps, kept within the row.
int dropPosition(int position, double translation, double pillWidth, double spacing, int count);
// The capsules of the collapsed bar, sharing the padded width equally and
// centred vertically.
QList<QRectF> capsules(const QRectF& bar, int count);
}  // namespace TabBarLayout

// The geometry and texts of the strip bar.
namespace StripBarLayout {
inline constexpr double trackPadding = 10;
inline constexpr double capsuleSpacing = 3;
inline constexpr double capsuleHeight = 4;
inline constexpr double minCapsule = 6;

// The width of each window's capsule in a track `trackWidth` wide.
QList<double> capsuleWidths(const QList<double>& shares, double trackWidth);
// The capsules themselves, in a row centred in the track.
QList<QRectF> capsules(const QList<double>& shares, const QRectF& track);
// The label of the width button: the focused window's share as a fraction.
QString widthLabel(const QList<StripBarItem>& items, int focused);
// A chip's dot marks a window on screen that is not the focused one.
bool showsDot(int index, const QSet<int>& visible, int focused);
}  // namespace StripBarLayout

// Bar heights in points, collapsed and expanded.
namespace BarHeights {
inline constexpr double terminal = 34;
inline constexpr double collapsed = 16;
inline constexpr double tabsExpanded = 40;
inline constexpr double stripExpanded = 66;
double of(const Slot& slot, bool expanded);
}  // namespace BarHeights

// Turns scrolling over a strip bar into steps along the strip: the distance
// adds up until it passes 40 points, which makes one step and starts again;
// the end of a gesture (or of its momentum) starts again without a step.
class BarScroll {
  public:
    static constexpr double threshold = 40;
    // Points per line for devices that scroll by lines (a wheel's notch).
    static constexpr double pointsPerLine = 10;

    // Returns the step the event makes: +1, -1 or 0.
    int feed(double deltaX, double deltaY, bool precise, int phase, int momentumPhase);
    double accumulated() const { return accum_; }

  private:
    double accum_ = 0;
};

}  // namespace ordivo
