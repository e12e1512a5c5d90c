#pragma once

#include <QString>
#include <functional>

class QDBusConnection;

namespace ordivo::FileManager {

// Asks the file manager on `bus` (the freedesktop FileManager1 interface) to
// show the file selected in its folder. `fallback` runs instead, on the
// calling thread's loop, when no file manager offers that interface or the
// call fails. Does not wait for the file manager.
void showItem(const QDBusConnection& bus, const QString& path, std::function<void()> fallback);

}  // namespace ordivo::FileManager
