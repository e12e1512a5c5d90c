/*
 * Compares the trimmed answer of gsettings with "true"; a failed run gives an empty optional,
 * which equals no string, hence false.
 */
#include "platform/desktop_contrast.h"

#include "platform/desktop_preferences.h"

namespace ordivo {

bool desktopHighContrast(const Tools& tools) {
    const std::optional<QString> answer = runSettingsProgram(
        tools.resolve(QStringLiteral("gsettings")),
        {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.a11y.interface"),
         QStringLiteral("high-contrast")});
    return answer == QStringLiteral("true");
}

}  // namespace ordivo
