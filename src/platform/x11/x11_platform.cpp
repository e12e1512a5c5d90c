#include "platform/x11/x11_platform.h"

#include <QGuiApplication>

#include "platform/platform.h"
#include "platform/x11/x11_backend.h"

namespace ordivo::x11 {

namespace {

// Why the X11 services cannot work in this process; empty when they can.
QString unusableReason() {
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) {
        return QStringLiteral(
            "sesión Wayland: no hay servicio de ventanas, las ventanas no se colocan");
    }
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return QStringLiteral("sin aplicación gráfica: no hay servicio de ventanas");
    }
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return QStringLiteral("la interfaz no corre sobre X11 (%1): no hay servicio de ventanas")
            .arg(QGuiApplication::platformName());
    }
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        return QStringLiteral("sin pantalla X11 (DISPLAY vacío): no hay servicio de ventanas");
    }
    return {};
}

}  // namespace

std::optional<Services> makeServices(MainLoop&, NotificationCenter&, bool, QString* reason) {
    const QString why = unusableReason();
    if (reason) *reason = why.isEmpty() ? QStringLiteral("servicio X11 en construcción") : why;
    return std::nullopt;
}

bool flushWrites() {
    return false;
}

std::uint64_t fenceCount() {
    return 0;
}

std::uint64_t writeCount() {
    return 0;
}

bool fenceAnswered() {
    return false;
}

}  // namespace ordivo::x11

namespace ordivo {

void applyPanelWindowHints(quintptr, const PanelWindowHints&) {}

}  // namespace ordivo
