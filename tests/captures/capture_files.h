#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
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

// A screenshot-like picture: dark text on a light background, one line each,
// 60 pixels apart.
inline QImage textPicture(const QStringList& lines, QSize size = QSize(640, 200)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(250, 250, 247));
    QPainter p(&image);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(30);
    p.setFont(font);
    p.setPen(QColor(30, 30, 30));
    int y = 60;
    for (const QString& line : lines) {
        p.drawText(40, y, line);
        y += 60;
    }
    return image;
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
