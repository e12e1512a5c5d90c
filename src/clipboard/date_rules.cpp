// Dates in Spanish and English text, with the time that may follow them.
#include <QRegularExpression>

#include "clipboard/data_detector.h"

namespace ordivo::DetectorRules {

namespace {

struct MonthName {
    const char* name;
    int month;
};

// Full names and the usual abbreviations of both languages.
constexpr MonthName kMonths[] = {
    {"enero", 1},    {"febrero", 2},    {"marzo", 3},      {"abril", 4},      {"mayo", 5},
    {"junio", 6},    {"julio", 7},      {"agosto", 8},     {"septiembre", 9}, {"setiembre", 9},
    {"octubre", 10}, {"noviembre", 11}, {"diciembre", 12}, {"january", 1},    {"february", 2},
    {"march", 3},    {"april", 4},      {"may", 5},        {"june", 6},       {"july", 7},
    {"august", 8},   {"september", 9},  {"october", 10},   {"november", 11},  {"december", 12},
    {"ene", 1},      {"jan", 1},        {"feb", 2},        {"mar", 3},        {"abr", 4},
    {"apr", 4},      {"jun", 6},        {"jul", 7},        {"ago", 8},        {"aug", 8},
    {"sept", 9},     {"sep", 9},        {"set", 9},        {"oct", 10},       {"nov", 11},
    {"dic", 12},     {"dec", 12},
};

int monthNamed(const QString& name) {
    const QString lower = name.toLower();
    for (const MonthName& m : kMonths) {
        if (lower == QLatin1String(m.name)) return m.month;
    }
    return 0;
}

// The names, longest first, so that "marzo" is not taken for "mar".
QString monthAlternation() {
    QStringList names;
    for (const MonthName& m : kMonths) names.append(QString::fromLatin1(m.name));
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return names.join(QLatin1Char('|'));
}

struct Rule {
    QRegularExpression expression;
    // Capture numbers of day, month and year (0: none); a month given by
    // name is a word, by number a number.
    int day, month, year;
};

const QList<Rule>& rules() {
    static const QList<Rule> list = [] {
        const QString months = monthAlternation();
        const auto re = [](const QString& pattern) {
            return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::UseUnicodePropertiesOption);
        };
        return QList<Rule>{
            // "3 de mayo de 2025", "3 mayo", "3rd May 2025", "3 may., 2025"
            {re(QStringLiteral(R"(\b(\d{1,2})(?:st|nd|rd|th|º)?\s+(?:de\s+)?(%1)\b\.?)"
                               R"((?:,?\s+(?:de(?:l)?\s+)?(\d{4})\b)?)")
                    .arg(months)),
             1, 2, 3},
            // "May 3, 2025", "mayo 3"
            {re(QStringLiteral(R"(\b(%1)\b\.?\s+(\d{1,2})(?:st|nd|rd|th)?\b(?:,?\s+(\d{4})\b)?)")
                    .arg(months)),
             2, 1, 3},
            // "2025-05-03"
            {re(QStringLiteral(R"(\b(\d{4})-(\d{2})-(\d{2})\b)")), 3, 2, 1},
            // "03/05/2025", "3.5.25", "3-5-2025"
            {re(QStringLiteral(R"(\b(\d{1,2})([/.-])(\d{1,2})\2(\d{4}|\d{2})\b)")), 1, 3, 4},
        };
    }();
    return list;
}

int number(const QRegularExpressionMatch& m, int group) {
    return group ? m.captured(group).toInt() : 0;
}

// The day a rule's match names; none when no such day exists.
std::optional<QDate> dayOf(const Rule& rule, const QRegularExpressionMatch& m, const QDate& today) {
    int day = number(m, rule.day);
    const QString monthText = m.captured(rule.month);
    int month = monthNamed(monthText);
    if (!month) month = monthText.toInt();
    int year = number(m, rule.year);
    if (rule.year && m.captured(rule.year).size() == 2) year += 2000;
    // A numeric date whose first number cannot be a day of a month given
    // second is read month first, as English writes it.
    if (!monthNamed(monthText) && month > 12 && day <= 12) std::swap(day, month);
    if (!rule.year || m.captured(rule.year).isEmpty()) {
        // The next such day: 29 February waits for the next leap year (at
        // most eight years away, over a century's common year).
        for (int year = today.year(); year <= today.year() + 8; ++year) {
            const QDate date(year, month, day);
            if (date.isValid() && date >= today) return date;
        }
        return std::nullopt;
    }
    const QDate date(year, month, day);
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// A time right after a date; its length in `length`.
std::optional<QTime> timeAfter(const QString& text, qsizetype at, qsizetype* length) {
    static const QRegularExpression time(
        // Possessive blanks: a long run of them after a date is given up
        // once, not tried split by split.
        QStringLiteral(
            R"(\s*+,?+\s*+(?:(a\s++las?|at|@|sobre\s++las)\s++)?(\d{1,2})(?:[:.](\d{2}))?)"
            R"((?:\s*+(a\.?\s?m\.?|p\.?\s?m\.?|h(?:oras)?\b))?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = time.match(text, at, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch()) return std::nullopt;
    const bool minutes = !m.captured(3).isEmpty();
    const QString suffix = m.captured(4).toLower();
    if (m.captured(1).isEmpty() && !minutes && suffix.isEmpty()) return std::nullopt;
    int hour = m.captured(2).toInt();
    const int minute = m.captured(3).toInt();
    if (suffix.startsWith(QLatin1Char('a')) || suffix.startsWith(QLatin1Char('p'))) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (suffix.startsWith(QLatin1Char('p')) ? 12 : 0);
    }
    const QTime t(hour, minute);
    if (!t.isValid()) return std::nullopt;
    *length = m.capturedLength();
    return t;
}

}  // namespace

QList<DetectedData> dates(const QString& text, const QDateTime& now, const QTimeZone& zone) {
    QList<DetectedData> out;
    for (const Rule& rule : rules()) {
        auto it = rule.expression.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            const std::optional<QDate> day = dayOf(rule, m, now.date());
            if (!day) continue;
            DetectedData d;
            d.type = DetectedData::Type::date;
            d.start = m.capturedStart();
            d.length = m.capturedLength();
            qsizetype timeLength = 0;
            const std::optional<QTime> time = timeAfter(text, m.capturedEnd(), &timeLength);
            d.length += timeLength;
            d.date = QDateTime(*day, time.value_or(QTime(12, 0)), zone);
            out.append(d);
        }
    }
    return out;
}

}  // namespace ordivo::DetectorRules
