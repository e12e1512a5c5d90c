/*
 * Computes where the windows of a strip start, how far the row can scroll and which preset width
 * comes next, without keeping any state.
 */
#include "app/model/strip_layout.h"

#include <cmath>

namespace ordivo::StripLayout {

QList<double> positions(const QList<double>& widths, double gap) {
    QList<double> result;
    result.reserve(widths.size());
    double x = 0;
    for (const double w : widths) {
        result.append(x);
        x += w + gap;
    }
    return result;
}

// Widths 300 and 500 with gap 10 end at 310 + 500 = 810; a viewport of 600 leaves 210 to scroll.
double maxOffset(const QList<double>& widths, double gap, double viewport) {
    if (widths.isEmpty()) return 0;
    const double end = positions(widths, gap).constLast() + widths.constLast();
    const double offset = end - viewport;
    return offset > 0 ? offset : 0;
}

// The modulo leads from 1 back to 1/3.
double nextWidth(double after) {
    const auto count = static_cast<qsizetype>(StripLayout::widths.size());
    for (qsizetype i = 0; i < count; ++i)
        if (std::abs(StripLayout::widths[i] - after) < 0.01)
            return StripLayout::widths[(i + 1) % count];
    return 1;
}

}  // namespace ordivo::StripLayout
