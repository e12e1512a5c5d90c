/*
 * Answers icon requests from a hash by path; the fallback symbol is stored too, so a path without
 * an icon is asked for once.
 */
#include "finding/file_icons.h"

#include "platform/platform.h"
#include "style/symbols.h"

namespace ordivo {

QIcon FileIcons::icon(const QString& path) {
    auto found = icons_.constFind(path);
    if (found != icons_.constEnd()) return *found;
    QIcon icon = Platform::current().apps().iconForFile(path);
    if (icon.isNull()) icon = Symbols::icon(QStringLiteral("app.dashed"));
    icons_.insert(path, icon);
    return icon;
}

}  // namespace ordivo
