#pragma once

// Long texts that once made the data detector's rules take seconds on the
// main thread: a rule that tries again at every blank, "+" or "-" of a run,
// or compares every finding with every other. The detector's test checks
// what it finds in them; its benchmark times them.

#include <QList>
#include <QString>

namespace ordivo::test {

struct HostileText {
    const char* name;
    QString text;
};

inline QString repeatedTo(const QString& piece, qsizetype size) {
    QString out;
    out.reserve(size + piece.size());
    while (out.size() < size) out += piece;
    return out;
}

// About `size` characters each.
inline QList<HostileText> hostileTexts(qsizetype size = 100 * 1024) {
    return {
        {"a date, then blanks", QStringLiteral("3 de mayo de 2025") + QString(size, u' ') + u'x'},
        {"a date, then blanks and commas",
         QStringLiteral("May 3") + repeatedTo(QStringLiteral(" ,\t"), size) + u'x'},
        {"a run of name characters and \"+\"", repeatedTo(QStringLiteral("a+"), size)},
        {"a run of name characters and \"-\"", repeatedTo(QStringLiteral("b-"), size)},
        {"flight codes", repeatedTo(QStringLiteral("IB 3166 "), size)},
        {"a link closed by brackets", QStringLiteral("https://ejemplo.es/") + QString(size, u')')},
    };
}

// A list of phone numbers: the phone-number library's own cost per number.
inline QString phoneList(qsizetype size = 100 * 1024) {
    return repeatedTo(QStringLiteral("612 34 56 78, "), size);
}

}  // namespace ordivo::test
