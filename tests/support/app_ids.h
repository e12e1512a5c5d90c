#pragma once

#include <QString>

namespace ordivo::test {

// The bundle ids of two made-up applications whose windows the tests place.
inline const QString kAppA = QStringLiteral("com.example.a");
inline const QString kAppB = QStringLiteral("com.example.b");

}  // namespace ordivo::test
