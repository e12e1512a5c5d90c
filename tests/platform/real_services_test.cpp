#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/notifications.h"
#include "platform/qt_services.h"
#include "platform/sim/virtual_main_loop.h"

using namespace ordivo;

TEST(NotificationCenter, DeliversByNameOnALaterTurn) {
    sim::VirtualMainLoop loop;
    NotificationCenter centre(loop);
    QStringList seen;
    centre.addObserver(QStringLiteral("a"), [&](const Notification& n) { seen << n.name; });
    centre.addObserver(QString(),
                       [&](const Notification& n) { seen << QStringLiteral("any:") + n.name; });
    const auto dropped =
        centre.addObserver(QStringLiteral("b"), [&](const Notification& n) { seen << n.name; });
    centre.post(QStringLiteral("a"));
    centre.post(QStringLiteral("b"));
    centre.removeObserver(dropped);  // before the turn: it hears nothing
    EXPECT_TRUE(seen.isEmpty());
    loop.runPending();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("a"), QStringLiteral("any:a"), QStringLiteral("any:b")}));
    seen.clear();
    centre.post(Notification{QStringLiteral("a"), std::nullopt, {}}, true);
    EXPECT_EQ(seen.size(), 2) << "delivered at once";
}

TEST(AutostartLoginItem, WritesAndRemovesTheDesktopEntry) {
    QTemporaryDir dir;
    AutostartLoginItem item(dir.path() + QStringLiteral("/autostart"),
                            QStringLiteral("/opt/ordivo"));
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);
    QString error;
    ASSERT_TRUE(item.registerItem(&error)) << error.toStdString();
    EXPECT_EQ(item.status(), LoginItemStatus::Enabled);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/ordivo\""));
    entry.close();

    // Switched off in the desktop's settings.
    ASSERT_TRUE(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(item.unregisterItem(&error)) << "removing what is not there succeeds";
}

TEST(QtDisplays, ListsTheScreensInYUpCoordinates) {
    QtDisplays displays;
    const QList<DisplayInfo> screens = displays.screens();
    ASSERT_FALSE(screens.isEmpty()) << "the offscreen platform has one screen";
    const DisplayInfo& first = screens.first();
    EXPECT_EQ(first.frame.origin, (Point{0, 0}));
    EXPECT_FALSE(first.frame.isEmpty());
    EXPECT_EQ(displays.mainDisplay(), first.number);
    EXPECT_EQ(displays.displayBounds(*first.number).size, first.frame.size);
    EXPECT_EQ(displays.uuid(999), std::nullopt);
}

TEST(ClipboardPasteboard, CountsChangesAndKeepsRepresentations) {
    ClipboardPasteboard board;
    const auto before = board.changeCount();
    board.clearContents();
    board.setString(QStringLiteral("hola"), PasteboardType::string);
    board.setData(QByteArray("x"), PasteboardType::png);
    EXPECT_EQ(board.string(PasteboardType::string), QStringLiteral("hola"));
    EXPECT_EQ(board.data(PasteboardType::png), QByteArray("x"));
    EXPECT_GT(board.changeCount(), before);
}
