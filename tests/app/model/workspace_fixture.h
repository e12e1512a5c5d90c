#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ordivo::test {

// The bytes of a workspace file among the test fixtures; a failure of the
// test when it cannot be read.
inline QByteArray workspaceFixture(const char* name) {
    QFile f(QStringLiteral(ORDIVO_FIXTURES "/workspace/") + QLatin1String(name));
    const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    EXPECT_FALSE(bytes.isEmpty()) << "fixture " << name;
    return bytes;
}

}  // namespace ordivo::test
