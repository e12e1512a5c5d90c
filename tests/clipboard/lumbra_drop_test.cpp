// The Lumbra drop panel on the simulated desktop: where it opens, what a
// paste and a drop send to a local server, and how it reports and closes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

#include "app/panels/floating_panel.h"
#include "clipboard/lumbra_drop_controller.h"
#include "clipboard/lumbra_drop_view.h"
#include "clipboard/lumbra_texts.h"
#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "support/http_server.h"
#include "support/png_bytes.h"

using namespace ordivo;

namespace {

using Item = Lumbra::Item;
using Status = LumbraDropModel::Status;
using Reps = QMap<QString, QByteArray>;

struct LumbraDropTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::Desktop& desk = platform.desktop();
    test::HttpServer server;
    QTemporaryDir files;
    LumbraDropController drop;

    LumbraDropTest() {
        sim::ScreenSetup left;
        left.frame = Rect(0, 0, 1440, 900);
        desk.addScreen(left);
        sim::ScreenSetup right;
        right.frame = Rect(1440, 0, 1920, 1080);
        right.visibleFrame = Rect(1440, 40, 1920, 1015);
        desk.addScreen(right);
        write(Lumbra::credentialsPath(),
              QStringLiteral("LUMBRA_URL=%1\nLUMBRA_ANON=a\nLUMBRA_TOKEN=t\n")
                  .arg(server.base())
                  .toUtf8());
        platform.clock().runPending();
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString file(const QString& name, const QByteArray& bytes) {
        write(files.filePath(name), bytes);
        return files.filePath(name);
    }
    void pointAt(Point p) {
        desk.injectMouse(EventType::MouseMoved, p);
        platform.clock().runPending();
    }
    void openAt(Point p) {
        pointAt(p);
        drop.toggle();
        ASSERT_TRUE(drop.isOpen());
    }
    void ctrlV(Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QTest::keyClick(drop.view(), Qt::Key_V, mods);
        platform.clock().runPending();
    }
};

}  // namespace

TEST(LumbraDropFrame, TheGlassIsCentredOnThePointerAndEightInsideTheVisibleFrame) {
    const Rect visible(0, 0, 1000, 800);
    struct Case {
        const char* why;
        Rect visible;
        Point pointer;
        Rect expected;
    } cases[] = {
        {"middle", visible, {500, 400}, Rect(330, 285, 340, 230)},
        {"bottom-left corner", visible, {3, 2}, Rect(8, 8, 340, 230)},
        {"top-right corner", visible, {999, 799}, Rect(652, 562, 340, 230)},
        {"too small: right and top win",
         Rect(0, 0, 300, 200),
         {150, 100},
         Rect(-48, -38, 340, 230)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(LumbraDropController::glassFrame(k.visible, k.pointer), k.expected) << k.why;
    }
}

TEST_F(LumbraDropTest, TogglesOnTheScreenUnderThePointerAndReopensIdle) {
    openAt(Point(3350, 1070));
    FloatingPanel* panel = drop.panel();
    // The glass, and around it the whole room of its shadow (screen space
    // runs up: the room below comes first).
    const Rect glass(3360 - 340 - 8, 1055 - 230 - 8, 340, 230);
    const QMargins room = LumbraDropView::shadowRoom();
    EXPECT_EQ(room, (BgGlass{Shape::roundedRect(22), std::nullopt, true}.shadowRoom()));
    EXPECT_EQ(panel->frame(),
              Rect(glass.x() - room.left(), glass.y() - room.bottom(),
                   340 + room.left() + room.right(), 230 + room.top() + room.bottom()));
    EXPECT_EQ(panel->shadowMargins(), room);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Guardar en Lumbra"));
    EXPECT_EQ(panel->level(), 5);
    EXPECT_EQ(panel->collectionBehavior(), 337u);
    EXPECT_EQ(drop.model().status(), Status::idle());

    ctrlV();  // nothing copied
    EXPECT_EQ(drop.model().status(), Status::failed(test::kNothingToSend));
    EXPECT_TRUE(drop.isOpen()) << "a failure stays up";
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Basso")});

    drop.toggle();
    EXPECT_FALSE(drop.isOpen());
    EXPECT_EQ(drop.model().status(), Status::failed(test::kNothingToSend)) << "kept while closed";
    drop.toggle();
    EXPECT_EQ(drop.model().status(), Status::idle());
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(LumbraDropTest, WhatAPasteSends) {
    const QString a = file(QStringLiteral("a.txt"), "uno");
    const QString big = file(QStringLiteral("big.bin"), QByteArray(Lumbra::largestFile + 1, 'x'));
    const QByteArray png = test::pngBytes(QImage(4, 3, QImage::Format_RGB32));
    struct Case {
        const char* why;
        Reps reps;
        QList<Item> expected;
        QStringList files;
    } cases[] = {
        {"files, not the text beside them",
         {{PasteboardType::string, "a.txt"}},
         {Item::file(QStringLiteral("a.txt"), QStringLiteral("text/plain"), "uno")},
         {a, big}},
        {"only files too large: nothing, though text is there",
         {{PasteboardType::string, "x"}},
         {},
         {big}},
        {"an image", {{PasteboardType::png, png}}, {}, {}},
        {"a link, trimmed",
         {{PasteboardType::string, " https://a.es/x \n"}},
         {Item::link(QStringLiteral("https://a.es/x"))},
         {}},
        {"a text, trimmed",
         {{PasteboardType::string, "\thola https://a.es "}},
         {Item::text(QStringLiteral("hola https://a.es"))},
         {}},
        {"blanks", {{PasteboardType::string, " \n "}}, {}, {}},
    };
    for (const Case& k : cases) {
        desk.copyFromOtherApp(k.reps);
        for (const QString& path : k.files) {
            desk.pasteboard.fileUrls.append(QUrl::fromLocalFile(path));
        }
        platform.clock().runPending();
        const QList<Item> items = LumbraDropController::pasteboardItems();
        if (k.reps.contains(PasteboardType::png)) {
            ASSERT_EQ(items.size(), 1) << k.why;
            EXPECT_EQ(items[0].value, QStringLiteral("Pegado.png"));
            EXPECT_EQ(items[0].mime, QStringLiteral("image/png"));
            EXPECT_EQ(QImage::fromData(items[0].data).size(), QSize(4, 3));
        } else {
            EXPECT_EQ(items, k.expected) << k.why;
        }
    }
}

TEST_F(LumbraDropTest, OnlyExactlyCtrlVPastes) {
    openAt(Point(700, 400));
    desk.copyFromOtherApp({{PasteboardType::string, "nota"}});
    ctrlV(Qt::ControlModifier | Qt::ShiftModifier);
    ctrlV(Qt::ControlModifier | Qt::AltModifier);
    InputEvent caps;
    caps.type = EventType::FlagsChanged;
    caps.modifierFlags = ModifierFlag::capsLock;
    desk.inject(caps);
    ctrlV();
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(drop.model().status(), Status::idle());

    caps.modifierFlags = 0;
    desk.inject(caps);
    ctrlV();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].body, "nota");
    EXPECT_EQ(drop.model().status(), Status::done(1));
    EXPECT_EQ(LumbraDropView::title(drop.model().status()), QStringLiteral("Guardado en Lumbra"));

    QTest::keyClick(drop.view(), Qt::Key_Escape);
    EXPECT_FALSE(drop.isOpen());
}

TEST_F(LumbraDropTest, WhatADropSends) {
    const QString a = file(QStringLiteral("a.txt"), "uno");
    const auto mime = [](const std::function<void(QMimeData&)>& fill) {
        auto data = std::make_shared<QMimeData>();
        fill(*data);
        return data;
    };
    const QImage picture(5, 2, QImage::Format_RGB32);
    struct Case {
        const char* why;
        std::shared_ptr<QMimeData> data;
        QList<Item> expected;
    } cases[] = {
        {"a file and a link",
         mime([&](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(a), QUrl(QStringLiteral("https://a.es/ñ"))});
             d.setText(QStringLiteral("ignored"));
         }),
         {Item::file(QStringLiteral("a.txt"), QStringLiteral("text/plain"), "uno"),
          Item::link(QStringLiteral("https://a.es/%C3%B1"))}},
        {"a missing file is left out",
         mime([&](QMimeData& d) {
             d.setUrls({QUrl::fromLocalFile(files.filePath(QStringLiteral("no")))});
         }),
         {}},
        {"a text that looks like a link stays a text, untrimmed",
         mime([](QMimeData& d) { d.setText(QStringLiteral(" https://a.es ")); }),
         {Item::text(QStringLiteral(" https://a.es "))}},
        {"an image", mime([&](QMimeData& d) { d.setImageData(picture); }), {}},
    };
    for (const Case& k : cases) {
        const QList<Item> items = LumbraDropView::items(*k.data);
        if (k.data->hasImage()) {
            ASSERT_EQ(items.size(), 1);
            EXPECT_EQ(items[0].value, QStringLiteral("Soltado.png"));
            EXPECT_EQ(QImage::fromData(items[0].data).size(), QSize(5, 2));
        } else {
            EXPECT_EQ(items, k.expected) << k.why;
        }
    }
}

TEST_F(LumbraDropTest, ThreeDroppedFilesSoundAndCloseAfterNineTenths) {
    openAt(Point(700, 400));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file(QStringLiteral("1.txt"), "1")),
                  QUrl::fromLocalFile(file(QStringLiteral("2.txt"), "2")),
                  QUrl::fromLocalFile(file(QStringLiteral("3.txt"), "3"))});
    LumbraDropView* view = drop.view();
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(view->targeted());
    QDropEvent dropped(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(view, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    EXPECT_FALSE(view->targeted());
    platform.clock().runPending();

    ASSERT_EQ(server.requests.size(), 3);
    EXPECT_EQ(server.requests[2].headers.value("x-file-name"), "3.txt");
    EXPECT_EQ(LumbraDropView::title(drop.model().status()),
              QStringLiteral("3 guardados en Lumbra"));
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Pop")});
    platform.clock().advance(0.89);
    EXPECT_TRUE(drop.isOpen());
    platform.clock().advance(0.02);
    EXPECT_FALSE(drop.isOpen());
}

TEST_F(LumbraDropTest, AClickElsewhereCloses) {
    openAt(Point(700, 400));
    desk.injectMouse(EventType::LeftMouseDown, Point(710, 410));
    platform.clock().runPending();
    EXPECT_TRUE(drop.isOpen()) << "a click on the panel";
    // Beside the glass, in the room of its shadow, is beside the panel.
    desk.injectMouse(EventType::LeftMouseDown, Point(700 + 170 + 10, 400));
    platform.clock().runPending();
    EXPECT_FALSE(drop.isOpen()) << "a click in the shadow";
    openAt(Point(700, 400));
    desk.injectMouse(EventType::RightMouseDown, Point(100, 100));
    platform.clock().runPending();
    EXPECT_FALSE(drop.isOpen());
    desk.injectMouse(EventType::LeftMouseDown, Point(100, 100));
    platform.clock().runPending();
    EXPECT_FALSE(drop.isOpen()) << "the monitor went with the panel";
}

TEST_F(LumbraDropTest, AnUploadOutlivesTheClose) {
    openAt(Point(700, 400));
    desk.copyFromOtherApp({{PasteboardType::string, "https://a.es"}});
    platform.clock().runPending();
    server.answers = {{401, "no"}};
    QTest::keyClick(drop.view(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(drop.model().status(), Status::sending());
    drop.toggle();
    EXPECT_FALSE(drop.isOpen());
    platform.clock().runPending();
    EXPECT_EQ(drop.model().status(), Status::failed(QStringLiteral("Lumbra respondió 401: no")));
    EXPECT_EQ(platform.sound().played, QStringList{QStringLiteral("Basso")});
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].path, "/rest/v1/rpc/capture_tab");
}
