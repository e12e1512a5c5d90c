#include "platform/text_fold.h"

namespace ordivo::TextFold {

namespace {

bool isDiacritic(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing;
}

}  // namespace

// Decomposed, an accented letter is its base letter followed by combining
// marks, which are the diacritics to drop; what is left is case-folded.
// Marks are judged by code point, since many lie beyond the 16-bit range
// and reach a QString as surrogate pairs.
QString fold(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    const qsizetype size = decomposed.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = decomposed[i];
        if (c.isHighSurrogate() && i + 1 < size && decomposed[i + 1].isLowSurrogate()) {
            const QChar low = decomposed[++i];
            if (!isDiacritic(QChar::surrogateToUcs4(c, low))) {
                folded.append(c);
                folded.append(low);
            }
        } else if (!isDiacritic(c.unicode())) {
            folded.append(c);
        }
    }
    return folded.toCaseFolded();
}

}  // namespace ordivo::TextFold
