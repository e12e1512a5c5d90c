/*
 * Turns seconds, whole minutes and decimal rates into display text or rounded numbers, with no
 * state kept between calls.
 */
#include "focus/focus_format.h"

#include <QLocale>
#include <cmath>

namespace ordivo {

QString FocusFormat::clock(double seconds) {
    // Rounded up before the split, so the seconds field cannot reach 60: 61.2 becomes 62 and reads
    // 1:02.
    const int whole = static_cast<int>(std::ceil(seconds));
    return QString::asprintf("%d:%02d", whole / 60, whole % 60);
}

int FocusFormat::minutes(double seconds) {
    return int(std::round(seconds / 60.0));
}

QString FocusWeekCard::duration(int minutes) {
    if (minutes <= 59) return QStringLiteral("%1 min").arg(minutes);
    if (minutes % 60 == 0) return QStringLiteral("%1 h").arg(minutes / 60);
    return QString::asprintf("%d h %02d", minutes / 60, minutes % 60);
}

QString FocusWeekCard::decimal(double value, bool sign) {
    const QLocale locale;
    const QString text = locale.toString(value, 'f', 1);
    // Looks at the finished text, so a minus already there gets no plus in front.
    if (!sign || text.startsWith(locale.negativeSign())) return text;
    return locale.positiveSign() + text;
}

}  // namespace ordivo
