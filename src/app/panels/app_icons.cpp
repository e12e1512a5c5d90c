/*
 * Resolves a bundle identifier to a location, then that to an icon, both through the current
 * platform.
 */
#include "app/panels/app_icons.h"

#include "platform/platform.h"
#include "style/symbols.h"

namespace ordivo::AppIcons {

QIcon icon(const QString& bundleID) {
    const Applications& apps = Platform::current().apps();
    if (const std::optional<QString> location = apps.applicationLocation(bundleID)) {
        const QIcon fileIcon = apps.iconForFile(*location);
        // A null icon falls out of the block, so both failures share the fallback below.
        if (!fileIcon.isNull()) return fileIcon;
    }
    return Symbols::icon(QStringLiteral("app.dashed"));
}

}  // namespace ordivo::AppIcons
