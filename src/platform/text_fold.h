#pragma once

#include <QString>
#include <QStringView>

namespace ordivo::TextFold {

// The text with its letters case-folded and its diacritics dropped, so that
// "Guía" and "GUIA" both read "guia". No locale is involved.
QString fold(QStringView text);

}  // namespace ordivo::TextFold
