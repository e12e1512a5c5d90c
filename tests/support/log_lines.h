#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "app/log.h"

namespace ordivo::test {

// The log's messages, without their time stamps.
inline QStringList logLines() {
    QFile file(Log::filePath());
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (!line.isEmpty()) out.append(line.mid(line.indexOf(QLatin1Char(' ')) + 1));
    }
    return out;
}

// How many log messages contain `fragment`.
inline int logCount(const QString& fragment) {
    int n = 0;
    for (const QString& line : logLines()) n += line.contains(fragment) ? 1 : 0;
    return n;
}

}  // namespace ordivo::test
