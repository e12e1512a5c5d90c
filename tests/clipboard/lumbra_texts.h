#pragma once

#include <QString>

namespace ordivo::test {

// What sending to Lumbra says when the clipboard holds nothing it can send.
inline const QString kNothingToSend =
    QStringLiteral("No hay nada que mandar (un archivo de más de 25 MB no viaja).");

}  // namespace ordivo::test
