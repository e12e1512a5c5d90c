#include "companions/notes/relative_date.h"

#include <algorithm>
#include <array>

namespace ordivo {

namespace {

enum Unit { year, month, week, day, hour, minute, second };

struct Words {
    const char* one;
    const char* many;
    const char* lastOne;  // the named form of one unit back; null when none
    const char* nextOne;  // and of one unit ahead
};

constexpr std::array<Words, 7> kWords{{
    {"año", "años", "el año pasado", "el próximo año"},
    {"mes", "meses", "el mes pasado", "el próximo mes"},
    {"semana", "semanas", "la semana pasada", "la próxima semana"},
    {"día", "días", "ayer", "mañana"},
    {"hora", "horas", nullptr, nullptr},
    {"minuto", "minutos", nullptr, nullptr},
    {"segundo", "segundos", nullptr, nullptr},
}};

// Whole years, months, weeks, days, hours, minutes and seconds from `from`
// to the later `to`, each taken from what the larger ones leave.
std::array<qint64, 7> components(QDateTime from, const QDateTime& to) {
    std::array<qint64, 7> counts{};
    const auto whole = [&](auto step) {
        qint64 n = 0;
        while (step(from, n + 1) <= to) ++n;
        from = step(from, n);
        return n;
    };
    // Years first by arithmetic, so a date far in the past costs nothing.
    qint64 years = std::max<qint64>(0, to.date().year() - from.date().year() - 1);
    from = from.addYears(int(years));
    counts[year] = years + whole([](const QDateTime& d, qint64 n) { return d.addYears(int(n)); });
    counts[month] = whole([](const QDateTime& d, qint64 n) { return d.addMonths(int(n)); });
    const qint64 days = whole([](const QDateTime& d, qint64 n) { return d.addDays(n); });
    counts[week] = days / 7;
    counts[day] = days % 7;
    const qint64 seconds = from.secsTo(to);
    counts[hour] = seconds / 3600;
    counts[minute] = seconds % 3600 / 60;
    counts[second] = seconds % 60;
    return counts;
}

}  // namespace

QString relativeDate(const QDateTime& date, const QDateTime& now) {
    const bool ahead = date > now;
    const QDateTime local = date.toLocalTime();
    const QDateTime localNow = now.toLocalTime();
    const std::array<qint64, 7> counts =
        ahead ? components(localNow, local) : components(local, localNow);
    for (int unit = year; unit <= second; ++unit) {
        const qint64 n = counts[unit];
        if (n == 0) continue;
        const Words& words = kWords[unit];
        if (n == 1 && (ahead ? words.nextOne : words.lastOne))
            return QString::fromUtf8(ahead ? words.nextOne : words.lastOne);
        if (unit == day && n == 2)
            return ahead ? QStringLiteral("pasado mañana") : QStringLiteral("anteayer");
        const QString count =
            QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? words.one : words.many));
        return ahead ? QStringLiteral("dentro de ") + count : QStringLiteral("hace ") + count;
    }
    return QStringLiteral("ahora");
}

}  // namespace ordivo
