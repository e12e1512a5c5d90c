/*
 * Decides from three environment variables, where an empty value counts as unset, whether Qt
 * starts without a display.
 */
#include "app/entry/headless.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstdio>

namespace ordivo {

bool fallBackToOffscreenWithoutDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return false;
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return false;
    // Set in the process environment, so child processes inherit it by default.
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
    std::fputs(
        "ordivo: no display (DISPLAY and WAYLAND_DISPLAY unset): running on the offscreen "
        "platform, nothing shows on screen\n",
        stderr);
    return true;
}

}  // namespace ordivo
