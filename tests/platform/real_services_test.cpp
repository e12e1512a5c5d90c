/*
 * Runs the notification centre, the autostart entry, the Qt display list and the clipboard
 * pasteboard, and checks what a caller can observe from each. Notifications go through a virtual
 * loop, so a test decides when a queued post is delivered. The autostart tests read back the
 * desktop entry written to a temporary folder, while the display and clipboard tests use whatever
 * Qt platform the test program runs on.
 */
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
    // An empty name subscribes to notifications of every name.
    centre.addObserver(QString(),
                       [&](const Notification& n) { seen << QStringLiteral("any:") + n.name; });
    const auto dropped =
        centre.addObserver(QStringLiteral("b"), [&](const Notification& n) { seen << n.name; });
    centre.post(QStringLiteral("a"));
    centre.post(QStringLiteral("b"));
    centre.removeObserver(dropped);  // before the turn: it hears nothing
    EXPECT_TRUE(seen.isEmpty());
    loop.runPending();
    // Posts come out in the order they were made, and within one post the observers run in the
    // order they were added: `a` then `any:a`, and for the second post just `any:b`.
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("a"), QStringLiteral("any:a"), QStringLiteral("any:b")}));
    seen.clear();
    // With true as the second argument the observers run inside the call, without a turn of the
    // loop.
    centre.post(Notification{QStringLiteral("a"), std::nullopt, {}}, true);
    EXPECT_EQ(seen.size(), 2) << "delivered at once";
}

TEST(AutostartLoginItem, WritesAndRemovesTheDesktopEntry) {
    QTemporaryDir dir;
    AutostartLoginItem item(dir.path() + QStringLiteral("/autostart"),
                            QStringLiteral("/opt/ordivo"));
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);
    QString error;
    // The `autostart` folder does not exist yet, so registering has to create it.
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
    // The status comes from the file's content, not from its mere presence or a remembered flag:
    // the entry still exists, but `Hidden=true` makes it count as not registered.
    EXPECT_EQ(item.status(), LoginItemStatus::NotRegistered);

    ASSERT_TRUE(item.unregisterItem(&error));
    EXPECT_FALSE(QFile::exists(item.entryPath()));
    EXPECT_TRUE(item.unregisterItem(&error)) << "removing what is not there succeeds";
}

// The program path is one quoted argument: inside the quotes `"`, backquote,
// `$` and `\` take a backslash, `%` is doubled, and then the key-file format
// doubles every backslash and writes a line break as "\n".
TEST(AutostartLoginItem, ExecLineQuotesTheProgramAsOneArgument) {
    // The expected lines are raw strings, so they show the bytes in the file. A quote becomes `\"`
    // by the first step and `\\"` by the second; a single backslash becomes two and then four.
    const struct {
        QString program;
        QByteArray exec;
    } cases[] = {
        {QStringLiteral("/opt/ordivo"), R"(Exec="/opt/ordivo")"},
        {QStringLiteral("/home/ana/Mis programas/ordivo"),
         R"(Exec="/home/ana/Mis programas/ordivo")"},
        {QStringLiteral("/opt/say \"hi\"/ordivo"), R"(Exec="/opt/say \\"hi\\"/ordivo")"},
        {QStringLiteral("/opt/back\\slash/ordivo"), R"(Exec="/opt/back\\\\slash/ordivo")"},
        {QStringLiteral("/opt/$HOME/`id`/ordivo"), R"(Exec="/opt/\\$HOME/\\`id\\`/ordivo")"},
        {QStringLiteral("/opt/100%/it's/ordivo"), R"(Exec="/opt/100%%/it's/ordivo")"},
        {QStringLiteral("/opt/two\nlines/ordivo"), R"(Exec="/opt/two\nlines/ordivo")"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        AutostartLoginItem item(dir.path(), c.program);
        ASSERT_TRUE(item.registerItem(nullptr));
        QFile entry(item.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        // Splitting into lines makes the comparison cover the whole Exec line. The program with a
        // line break also has to stay on one line, since its break is written as a backslash and
        // an `n`.
        const QList<QByteArray> lines = entry.readAll().split('\n');
        EXPECT_TRUE(lines.contains(c.exec)) << c.exec.toStdString();
    }
}

TEST(QtDisplays, ListsTheScreensInYUpCoordinates) {
    QtDisplays displays;
    const QList<DisplayInfo> screens = displays.screens();
    ASSERT_FALSE(screens.isEmpty()) << "the offscreen platform has one screen";
    const DisplayInfo& first = screens.first();
    EXPECT_EQ(first.frame.origin, (Point{0, 0}));
    EXPECT_FALSE(first.frame.isEmpty());
    EXPECT_EQ(displays.mainDisplay(), first.number);
    // Sizes alone are compared here, so the check does not depend on which vertical direction the
    // bounds use.
    EXPECT_EQ(displays.displayBounds(*first.number).size, first.frame.size);
    EXPECT_EQ(displays.uuid(999), std::nullopt);
}

TEST(ClipboardPasteboard, CountsChangesAndKeepsRepresentations) {
    ClipboardPasteboard board;
    const auto before = board.changeCount();
    board.clearContents();
    board.setString(QStringLiteral("hola"), PasteboardType::string);
    // Adding the image data must not drop the string set before it: both belong to the same
    // contents until the next clear.
    board.setData(QByteArray("x"), PasteboardType::png);
    EXPECT_EQ(board.string(PasteboardType::string), QStringLiteral("hola"));
    EXPECT_EQ(board.data(PasteboardType::png), QByteArray("x"));
    // The count has to grow but by no fixed amount, so one step per call or one for the lot would
    // both pass.
    EXPECT_GT(board.changeCount(), before);
}

TEST(ClipboardPasteboard, SecretsCarryTheConcealedMarker) {
    ClipboardPasteboard board;
    int told = 0;
    board.setChangeHandler([&] { ++told; });
    board.clearContents();
    board.setString(QStringLiteral("x"), PasteboardType::string);
    // The value of the hint decides: "secret" adds the concealed marker, another value does not.
    // The clear in between removes the marker left by the first case.
    board.setData("secret", PasteboardType::passwordManagerHint);
    EXPECT_TRUE(board.types().contains(PasteboardType::concealed));
    board.clearContents();
    board.setData("other", PasteboardType::passwordManagerHint);
    EXPECT_FALSE(board.types().contains(PasteboardType::concealed));

    const int before = told;
    board.setConcealedString(QStringLiteral("token"));
    // One call sets the text, the marker and the hint, yet the handler hears a single change, so
    // listeners do not see a token that is not marked yet.
    EXPECT_EQ(told, before + 1);
    EXPECT_EQ(board.string(PasteboardType::string), QStringLiteral("token"));
    EXPECT_TRUE(board.types().contains(PasteboardType::concealed));
    EXPECT_EQ(board.data(PasteboardType::passwordManagerHint), QByteArray("secret"));
}
