#pragma once

#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "platform/geometry.h"

namespace ordivo {

// What is kept of one Ctrl+Alt-click on another application's window: the
// application, the window, a description of the element under the pointer,
// where it was and a marked capture of the window.
struct Pointed {
    double date = 0;  // seconds since 2001, when the window capture finished
    QString app;
    QString windowTitle;
    // Label and value, in the order the description rules give them.
    QList<QPair<QString, QString>> element;
    Rect frame;  // accessibility coordinates
    Point click;
    std::optional<QString> image;  // the marked capture, a PNG file
    QImage icon;

    // "App: …", "Window: …" and one "label: value" line per element pair.
    QString summary() const;
};

}  // namespace ordivo
