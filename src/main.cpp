#include <QApplication>

#include "app/log.h"
#include "platform/platform.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ordivo"));
    QApplication::setApplicationVersion(QStringLiteral(ORDIVO_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    ordivo::RealPlatform platform;
    ordivo::PlatformScope scope(platform);
    return QApplication::exec();
}
