#include "platform/x11/x11_platform.h"

#include <QGuiApplication>

#include "platform/platform.h"
#include "platform/x11/x11_internal.h"
#include "platform/x11/x11_services.h"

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

std::optional<Services> makeServices(MainLoop& loop, NotificationCenter& workspace, bool fence,
                                     QString* reason) {
    QString why = unusableReason();
    std::shared_ptr<Backend> backend;
    if (why.isEmpty()) backend = Backend::create(loop, workspace, fence, &why);
    if (!backend) {
        if (reason) *reason = why;
        return std::nullopt;
    }
    Services services;
    services.ax = std::make_unique<X11Accessibility>(backend);
    services.windowServer = std::make_unique<X11WindowServer>(backend);
    services.desktops = std::make_unique<X11Desktops>(backend);
    services.apps = std::make_unique<X11Applications>(backend, loop);
    services.backend = backend;
    return services;
}

}  // namespace ordivo::x11

namespace ordivo {

void applyPanelWindowHints(quintptr, const PanelWindowHints&) {}

}  // namespace ordivo
