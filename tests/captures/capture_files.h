#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cmath>
#include <initializer_list>

#include "platform/file_dates.h"

namespace ordivo::test {

// Sets a file's or folder's modification time, in seconds since 2001. The
// tests date files through it: creation dates read as modification times.
inline void setDate(const QString& path, double seconds) {
    const double unix = seconds + FileDates::kUnixToReference;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(std::floor(unix));
    times[0].tv_nsec = times[1].tv_nsec = static_cast<long>((unix - std::floor(unix)) * 1e9);
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
}

// Writes a file (making its folder), dated `seconds` since 2001.
inline QString writeFile(const QString& path, double seconds, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    f.close();
    setDate(path, seconds);
    return path;
}

// A list of UTF-8 literals.
inline QStringList strings(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* item : items) out.append(QString::fromUtf8(item));
    return out;
}

// An executable shell script.
inline QString writeScript(const QString& path, const QByteArray& body) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("#!/bin/sh\n" + body + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace ordivo::test
