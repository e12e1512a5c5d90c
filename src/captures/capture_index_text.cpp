// The pure text rules of the capture index: cleaning recognised text, making
// a model's answer a file name, and excerpts around a search.
#include <QRegularExpression>
#include <QTextBoundaryFinder>

#include "captures/capture_index.h"
#include "captures/graphemes.h"
#include "clipboard/sensitive_text.h"

namespace ordivo {

namespace Graphemes {

// Splits into characters as a reader sees them, so a letter with its combining accent, or an emoji
// of several code units, stays one piece. The test on `end` drops the empty piece a boundary at
// position 0 would give.
QStringList split(const QString& text) {
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start) pieces.append(text.mid(start, end - start));
        start = end;
    }
    return pieces;
}

// Skips a boundary at position 0 as split() does, so the result equals the number of its pieces,
// without building them.
qsizetype count(const QString& text) {
    qsizetype n = 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    while (finder.toNextBoundary() != -1)
        if (finder.position() > 0) ++n;
    return n;
}

// Cuts after the n-th character and never inside one. A text with fewer than n characters comes
// back whole.
QString left(const QString& text, qsizetype n) {
    if (n <= 0) return QString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() != -1) {
        if (finder.position() > 0 && ++seen == n) return text.left(finder.position());
    }
    return text;
}

}  // namespace Graphemes

namespace {

// One character folded for a search that ignores case and accents.
QString folded(const QString& grapheme) {
    // Decomposition parts "É" into "E" and its accent; the loop drops the accent and case folding
    // leaves "e". The result can be longer than one unit, as the ligature "ﬁ" becomes "fi", or
    // empty for a lone accent.
    const QString decomposed = grapheme.normalized(QString::NormalizationForm_KD);
    QString out;
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing) continue;
        out.append(c);
    }
    return out.toCaseFolded();
}

// The text as one line: line breaks between non-empty lines become spaces.
QString flattened(const QString& text) {
    // Skipping empty parts keeps blank lines from adding spaces: "a\r\n\r\nb" becomes "a b".
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]"));
    QStringList lines = text.split(breaks, Qt::SkipEmptyParts);
    return lines.join(QLatin1Char(' '));
}

// `set` is a list of single characters, removed from both ends in any mix and order.
QString trimmedOf(const QString& text, const QString& set) {
    qsizetype from = 0, to = text.size();
    while (from < to && set.contains(text[from])) ++from;
    while (to > from && set.contains(text[to - 1])) --to;
    return text.mid(from, to - from);
}

}  // namespace

QString CaptureIndex::clean(const QString& text) {
    return SensitiveText::withoutFlaggedLines(text);
}

// Worked example: the answer "Error: 404 / retry." loses its colon and slash, its double space
// closes up, and the final dot is trimmed, which gives "Error 404 retry".
std::optional<QString> CaptureIndex::fileName(const QString& answer) {
    static const QRegularExpression breaks(
        QStringLiteral("\\r\\n|[\\n\\r\\v\\f\\x{85}\\x{2028}\\x{2029}]"));
    QString line;
    for (const QString& candidate : answer.split(breaks)) {
        if (!candidate.isEmpty()) {
            line = candidate;
            break;
        }
    }
    static const QString forbidden = QStringLiteral("/\\:\"'`*?<>|");
    QString kept;
    for (const QChar c : line) {
        // Control characters (NUL, ESC, …) have no place in a file name; tabs
        // and other blanks become the single space below.
        if (c.category() == QChar::Other_Control && !c.isSpace()) continue;
        // Dropped without a replacement, so "a/b" becomes "ab".
        if (!forbidden.contains(c)) kept.append(c);
    }
    const QString joined =
        kept.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
            .join(QLatin1Char(' '));
    const QString name = trimmedOf(joined, QStringLiteral(" .-"));
    // A name that is too long is refused, not cut; 80 still passes.
    if (name.isEmpty() || Graphemes::count(name) > 80) return std::nullopt;
    return name;
}

QString CaptureIndex::snippet(const QString& text, const QString& query, int length) {
    static const QString ellipsis = QStringLiteral("…");
    const QStringList chars = Graphemes::split(flattened(text));
    const QString wanted = trimmedOf(query, QStringLiteral(" \t"));
    if (!wanted.isEmpty()) {
        // The folded text, with the character each of its code units came from.
        QString haystack;
        // Folding can change the number of code units, so a position in the haystack is not an
        // index into `chars`; this list leads back to it.
        QList<qsizetype> origin;
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const QString f = folded(chars[i]);
            haystack.append(f);
            for (qsizetype k = 0; k < f.size(); ++k) origin.append(i);
        }
        QString needle;
        for (const QString& c : Graphemes::split(wanted)) needle.append(folded(c));
        // indexOf() finds an empty needle at 0, so a query that folds to nothing, such as a lone
        // accent, is treated as not found.
        const qsizetype at = needle.isEmpty() ? -1 : haystack.indexOf(needle);
        if (at >= 0) {
            const qsizetype queryLength = Graphemes::count(wanted);
            // Centres the match. With length 40, a query of 6 and a match at character 100, start
            // is 100 - 17 = 83 and end is 123. A match at 5 starts at 0. Near the end of the text
            // the window is not moved back, so the excerpt gets shorter. The ellipses come on top
            // of `length`.
            const qsizetype start = std::max<qsizetype>(0, origin[at] - (length - queryLength) / 2);
            const qsizetype end = std::min<qsizetype>(chars.size(), start + length);
            QString out = chars.mid(start, std::max<qsizetype>(0, end - start)).join(QString());
            if (start > 0) out.prepend(ellipsis);
            if (end < chars.size()) out.append(ellipsis);
            return out;
        }
    }
    // Without a query or a match the excerpt is the beginning of the text.
    if (chars.size() <= length) return chars.join(QString());
    return chars.mid(0, std::max(0, length)).join(QString()) + ellipsis;
}

}  // namespace ordivo
