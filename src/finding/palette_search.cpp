#include "finding/palette_search.h"

#include <algorithm>

#include "platform/text_fold.h"

namespace ordivo::PaletteSearch {

namespace {

// The fold of every character of the Latin blocks that folds to one
// character, taken once from the full fold: most titles are made of
// these alone, and a lookup per character keeps typing quick in long lists.
class LatinFolds {
  public:
    static constexpr char16_t end = 0x250;

    LatinFolds() {
        for (char16_t c = 1; c < end; ++c) {
            const QString folded = TextFold::fold(QStringView(&c, 1));
            to_[c] = folded.size() == 1 ? folded.front().unicode() : 0;
        }
    }
    // 0: the character needs the full fold.
    char16_t operator[](char16_t c) const { return c < end ? to_[c] : 0; }

  private:
    char16_t to_[end] = {};
};

// Folds the parts, joined by single spaces, into `out`.
void foldJoined(std::initializer_list<QStringView> parts, QString& out) {
    static const LatinFolds latin;
    qsizetype size = qsizetype(parts.size()) - 1;
    for (const QStringView part : parts) size += part.size();
    out.resize(std::max<qsizetype>(size, 0));
    QChar* to = out.data();
    bool first = true;
    for (const QStringView part : parts) {
        if (!first) *to++ = QLatin1Char(' ');
        first = false;
        for (const QChar c : part) {
            const char16_t folded = latin[c.unicode()];
            if (folded == 0) {
                QStringList joined;
                for (const QStringView p : parts) joined.append(p.toString());
                out = TextFold::fold(joined.join(QLatin1Char(' ')));
                return;
            }
            *to++ = QChar(folded);
        }
    }
}

}  // namespace

QString foldParts(std::initializer_list<QStringView> parts) {
    QString folded;
    foldJoined(parts, folded);
    return folded;
}

QString fold(const QString& text) {
    return foldParts({text});
}

QStringList words(const QString& query) {
    QStringList result;
    const QString folded = fold(query);
    qsizetype start = -1;
    for (qsizetype i = 0; i <= folded.size(); ++i) {
        const bool space = i == folded.size() || folded[i].isSpace();
        if (space && start >= 0) {
            result.append(folded.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return result;
}

bool matches(const QStringList& foldedWords, std::initializer_list<QStringView> parts) {
    if (foldedWords.isEmpty()) return true;
    // One buffer per thread, reused from entry to entry.
    thread_local QString folded;
    foldJoined(parts, folded);
    return containsAll(foldedWords, folded);
}

bool containsAll(const QStringList& foldedWords, QStringView foldedText) {
    return std::all_of(foldedWords.begin(), foldedWords.end(),
                       [foldedText](const QString& word) { return foldedText.contains(word); });
}

bool narrows(const QStringList& narrowerWords, const QStringList& widerWords) {
    return std::all_of(widerWords.begin(), widerWords.end(), [&](const QString& wider) {
        return std::any_of(narrowerWords.begin(), narrowerWords.end(),
                           [&](const QString& narrower) { return narrower.contains(wider); });
    });
}

bool matches(const QString& query, const QString& text) {
    return matches(words(query), {text});
}

}  // namespace ordivo::PaletteSearch
