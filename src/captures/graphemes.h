#pragma once

#include <QString>
#include <QStringList>

namespace ordivo::Graphemes {

// Characters as a reader counts them: user-perceived characters (grapheme
// clusters), so "é" written with a combining accent, a flag or an emoji with
// a skin tone each count once and are never cut in two.
QStringList split(const QString& text);
qsizetype count(const QString& text);
// The first `n` characters.
QString left(const QString& text, qsizetype n);

}  // namespace ordivo::Graphemes
