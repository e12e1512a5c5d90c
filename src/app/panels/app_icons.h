#pragma once

#include <QIcon>
#include <QString>

namespace ordivo::AppIcons {

// The icon of the application with this bundle identifier, as the system's
// file browser shows it; the "app.dashed" symbol when the application is not
// installed or has no icon. Never cached: each call asks the platform again.
QIcon icon(const QString& bundleID);

}  // namespace ordivo::AppIcons
