#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "platform/accessibility.h"

// Which windows the user has, where they are and how to bring one forward,
// for every feature that lists or picks windows of other applications. The
// window server's list sees windows on every desktop; accessibility gives a
// handle only for windows on the desktops shown, so the two are joined.
// Nothing is kept between calls: each one reads the system afresh.
namespace ordivo::WindowIndex {

// One monitor as the caller sees it. Built on the main thread from the
// application's screens, so that `all` can run elsewhere.
struct Monitor {
    QString key;  // the screen key
    QString name;
    std::optional<QString> space;  // uuid of the desktop the screen shows
};

// One listed window.
struct Item {
    std::uint32_t id = 0;  // the window server's window number
    std::int32_t pid = 0;
    QString appName;  // empty when the system has none
    std::optional<QString> appPath;
    // The window's title, or the application's name when it has none.
    QString title;
    // The monitor's name and "escritorio <n>" when the window's desktop has
    // a number, joined by " · "; a missing part is left out with its dot.
    QString place;
    // None for a window on a desktop that is not shown.
    std::optional<AXElement> element;

    friend bool operator==(const Item&, const Item&) = default;
};

// Every window the user can switch to, front to back. Touches no
// main-thread state: callers run it through the platform's executor.
QList<Item> all(const QList<Monitor>& screens);

// The items reordered by a list of window numbers (front to back); items
// whose number is not in `order` come last, in their input order.
QList<Item> sorted(const QList<Item>& items, const QList<std::uint32_t>& order);

// Brings the item's window, or at least its application, to the front,
// unhiding a hidden application first. Main thread.
void focus(const Item& item);

// How the engine brings a window to the front: its application frontmost,
// the window main, then raised. Failures are ignored. Main thread.
void bringToFront(std::int32_t pid, const AXElement& window);

// One launchable application: a desktop entry of the XDG application
// folders.
struct InstalledApp {
    QString path;  // the .desktop file
    QString name;  // localised
    QString icon;  // the entry's Icon key: a theme icon name or a file path
    friend bool operator==(const InstalledApp&, const InstalledApp&) = default;
};

// The desktop entries directly inside $XDG_DATA_HOME/applications and each
// $XDG_DATA_DIRS/applications, one per file name: the first folder that has
// a name decides, so a user's hidden entry takes a system one off the list.
// Entries that are hidden, not to be displayed, not applications or without
// a command are left out. Folder order, then file name order. Any thread.
QList<InstalledApp> installedApps();

}  // namespace ordivo::WindowIndex
