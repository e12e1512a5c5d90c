/*
 * Checks that an installed application's own icon is returned and that a drawable fallback takes
 * its place otherwise.
 */
#include "app/panels/app_icons.h"

#include <gtest/gtest.h>

#include <QPixmap>

#include "platform/sim/sim_platform.h"

using namespace ordivo;

TEST(AppIcons, InstalledApplicationGivesItsIconOtherwiseTheDashedSymbol) {
    sim::SimPlatform platform;
    QPixmap red(16, 16);
    red.fill(Qt::red);
    sim::InstalledApp editor;
    editor.app.bundleIdentifier = QStringLiteral("com.example.editor");
    editor.app.bundleLocation = QStringLiteral("/apps/editor.desktop");
    editor.icon = QIcon(red);
    platform.desktop().install(editor);

    sim::InstalledApp plain;  // installed, but without an icon of its own
    plain.app.bundleIdentifier = QStringLiteral("com.example.plain");
    plain.app.bundleLocation = QStringLiteral("/apps/plain.desktop");
    platform.desktop().install(plain);

    const QIcon own = AppIcons::icon(QStringLiteral("com.example.editor"));
    // Samples the middle of the icon, away from its edges, where scaling could blend the colour.
    EXPECT_EQ(own.pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    for (const char* id : {"com.example.plain", "not.installed", ""}) {
        // A `QIcon` that is not null can still yield no picture, so the pixmap is checked as well.
        const QIcon fallback = AppIcons::icon(QString::fromLatin1(id));
        EXPECT_FALSE(fallback.isNull()) << id;
        EXPECT_FALSE(fallback.pixmap(32, 32).isNull()) << id;
    }
}
