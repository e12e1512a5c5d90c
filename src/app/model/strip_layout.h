#pragma once

#include <QList>
#include <array>

// The arithmetic of a strip, where windows stand side by side at their own
// widths and the user scrolls along the row.
namespace ordivo::StripLayout {

// The preset widths, as fractions of the strip's viewport, in cycling order.
inline constexpr std::array<double, 4> widths{1.0 / 3.0, 0.5, 2.0 / 3.0, 1.0};

// The left edge of each window along the strip, in the caller's unit.
QList<double> positions(const QList<double>& widths, double gap);

// The largest scroll offset: how far the row reaches past the viewport, never
// below 0.
double maxOffset(const QList<double>& widths, double gap, double viewport);

// The preset after the one within 0.01 of `width`, going round; 1 when no
// preset is that close.
double nextWidth(double after);

}  // namespace ordivo::StripLayout
