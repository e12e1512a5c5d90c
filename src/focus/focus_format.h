#pragma once

#include <QString>

// The coach's figures as text: the countdown of a block, lengths in whole
// minutes and rates with one decimal.
namespace ordivo {

namespace FocusFormat {
// Minutes and seconds of the next whole second, "%d:%02d": a block shows its
// full length at its start and 0:01 during its last second. There is no hour
// field (90 minutes read 90:00).
QString clock(double seconds);
// Whole minutes, halves away from zero, as the check-in shows them.
int minutes(double seconds);
}  // namespace FocusFormat

// The formats of the week card, also used by the coach's menu row.
struct FocusWeekCard {
    // "45 min" up to 59 minutes, "2 h" for whole hours, else "1 h 05".
    static QString duration(int minutes);
    // One decimal in the user's locale ("1,5" in Spanish); with `sign`, zero
    // and positive values carry a plus sign too ("+0,0").
    static QString decimal(double value, bool sign);
};

}  // namespace ordivo
