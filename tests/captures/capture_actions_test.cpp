// The framed copy, the clipboard copy, editing a capture in an outside
// editor and the pinned panel's size and text, on the simulated desktop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include "captures/capture_actions.h"
#include "captures/capture_files.h"
#include "captures/capture_markup.h"
#include "captures/captures.h"
#include "captures/pin_panel.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"

using namespace ordivo;

namespace {

// Google Test builds a new fixture for each test, so the simulated platform and the folder start
// fresh every time.
struct CaptureActionsTest : ::testing::Test {
    sim::SimPlatform platform;
    QTemporaryDir dir;

    // PNG keeps colours exactly, so tests can compare single pixels with the fill colour. Saving
    // does not create folders: one named in `name` must already exist.
    QString picture(const QString& name, QSize size, QColor color) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // An unreadable file gives an empty array, so a capture that vanished still differs from the
    // bytes read earlier.
    static QByteArray bytes(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Turns both loops until `done` holds: the editor's end comes through
    // Qt's, the folder watch through the platform's.
    // The bound only decides how long a failing test waits.
    bool waitFor(const std::function<bool()>& done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 20000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            platform.clock().runPending();
            QThread::msleep(2);
        }
        // Asked once more, so a condition met by the last turn of the loops counts even when the
        // time has run out.
        return done();
    }
};

}  // namespace

// The margin is 7 % of the longer side, rounded, and is added on both sides; the radius is 1.2 %
// and is not rounded. For 150 × 40 that gives 10.5, so 11, a canvas of 150 + 22 by 40 + 22, and a
// radius of 1.8.
TEST(CaptureFraming, MarginCanvasAndRadiusFollowTheLongerSide) {
    struct Case {
        QSize pixels;
        int margin;
        QSize canvas;
        double radius;
    };
    const Case cases[] = {
        {{1000, 500}, 70, {1140, 640}, 12},
        {{1001, 10}, 70, {1141, 150}, 12.012},
        {{500, 1000}, 70, {640, 1140}, 12},
        // 10.5 rounds away from zero, not to the even 10.
        {{150, 40}, 11, {172, 62}, 1.8},
    };
    for (const Case& c : cases) {
        const CaptureTools::Framing f = CaptureTools::framing(c.pixels);
        EXPECT_EQ(f.margin, c.margin) << c.pixels.width();
        EXPECT_EQ(f.canvas, c.canvas) << c.pixels.width();
        EXPECT_DOUBLE_EQ(f.radius, c.radius) << c.pixels.width();
    }
}

TEST_F(CaptureActionsTest, FramedCopyIsACardOnAGradientBesideTheUntouchedSource) {
    const QString source = picture(QStringLiteral("Captura 1.png"), {200, 100}, Qt::red);
    const QByteArray before = bytes(source);

    const std::optional<QString> out = CaptureTools::framed(source);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, dir.filePath(QStringLiteral("Captura 1 con marco.png")));
    EXPECT_EQ(bytes(source), before);
    const QImage framed(*out);
    // 7 % of 200 is 14, so the card covers x 14 to 213 and y 14 to 113.
    ASSERT_EQ(framed.size(), QSize(228, 128));  // m = 14
    // The gradient's first stop in the top-left corner, its last one in the
    // bottom-right corner, the picture in the middle.
    EXPECT_NEAR(framed.pixelColor(0, 0).blue(), 255, 3);
    EXPECT_NEAR(framed.pixelColor(0, 0).green(), 170, 3);
    EXPECT_NEAR(framed.pixelColor(0, 0).red(), 0, 3);
    // The colours are compared with a tolerance because a corner pixel need not hit the gradient's
    // end stop exactly.
    EXPECT_NEAR(framed.pixelColor(227, 127).red(), 140, 4);
    EXPECT_EQ(framed.pixelColor(114, 64), QColor(Qt::red));
    // The shadow falls below the card, not above it: 3 pixels under the
    // card is darker than a point above it where the gradient is the same.
    const QColor below = framed.pixelColor(114, 117);
    // Row 11 is 106 rows above row 117. On a corner to corner gradient, going up 106 rows is made
    // good by going 106 × 128 / 228 = 59 columns to the right, so without a shadow both points
    // would look alike. The factor 128 / 228 is the canvas's height over its width.
    const QColor above = framed.pixelColor(114 + 106 * 128 / 228, 11);
    EXPECT_LT(below.lightness() + 5, above.lightness());

    // Framing again replaces the copy.
    ASSERT_EQ(CaptureTools::framed(source), out);
    // Two files means the source and one copy; a second copy under a numbered name would make
    // three.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(CaptureActionsTest, FramedCopyNameAndFailures) {
    // Only the last extension is cut off, so the dot inside the name survives.
    const QString dotted = picture(QStringLiteral("a.b.png"), {10, 10}, Qt::blue);
    EXPECT_EQ(CaptureTools::framed(dotted), dir.filePath(QStringLiteral("a.b con marco.png")));
    // The name says PNG but the content does not decode, so the failure comes from reading the
    // picture and not from the extension.
    QFile text(dir.filePath(QStringLiteral("notas.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no picture");
    text.close();
    EXPECT_EQ(CaptureTools::framed(text.fileName()), std::nullopt);
    EXPECT_EQ(CaptureTools::framed(dir.filePath(QStringLiteral("falta.png"))), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("notas con marco.png"))));
}

TEST_F(CaptureActionsTest, CopyPutsTheFileAndItsPictureOnTheClipboard) {
    Pasteboard& pasteboard = platform.pasteboard();
    // Old text is put there first to show that the copy replaces the clipboard's content and does
    // not add to it.
    pasteboard.setString(QStringLiteral("antes"));
    const QString path = picture(QStringLiteral("c.png"), {30, 20}, Qt::green);
    CaptureTools::copy(path);
    EXPECT_EQ(pasteboard.fileUrls(), QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(pasteboard.string(), std::nullopt);
    const std::optional<QByteArray> png = pasteboard.data(PasteboardType::png);
    ASSERT_TRUE(png);
    EXPECT_EQ(QImage::fromData(*png).size(), QSize(30, 20));

    // A recording is no picture: only the file goes.
    const QString movie = dir.filePath(QStringLiteral("g.mov"));
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(movie).open(QIODevice::WriteOnly);
    CaptureTools::copy(movie);
    EXPECT_EQ(pasteboard.fileUrls(), QList<QUrl>{QUrl::fromLocalFile(movie)});
    // The PNG from the first copy must be gone as well, or a paste would give the wrong picture.
    EXPECT_FALSE(pasteboard.types().contains(PasteboardType::png));
}

TEST(PinnedCaptureSize, ShrinksToFortyPercentOfTheVisibleFrameNeverGrows) {
    struct Case {
        QSize pixels;
        double scale;
        QSizeF visible;
        QSize panel;
    };
    // Pixels are first divided by the scale, then shrunk by one factor to fit 40 % of each visible
    // side. 3000 × 2000 at scale 2 is 1500 × 1000; the limits are 576 and 350, the height is the
    // tighter one at 0.35, and the panel is 525 × 350. 200 × 100 becomes 100 × 50, already within
    // the limits, and stays so.
    const Case cases[] = {
        {{3000, 2000}, 2, {1440, 875}, {525, 350}},
        {{200, 100}, 2, {1440, 875}, {100, 50}},
        // Width bound; 0.4 x 1000 / 1001 x 11 = 4.3956 rounds down.
        {{1001, 11}, 1, {1000, 1000}, {400, 4}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PinnedCapture::panelSize(c.pixels, c.scale, c.visible), c.panel)
            << c.pixels.width();
}

TEST(LiveTextSelection, RunsInReadingOrderAndBreaksLines) {
    LiveText text;
    // The last value of each word is its line. Words of the same line are joined by a space, and a
    // change of line gives a line break.
    text.setWords({{QStringLiteral("Hola"), QRect(10, 10, 40, 20), 0},
                   {QStringLiteral("mundo"), QRect(60, 10, 50, 20), 0},
                   {QStringLiteral("Second"), QRect(10, 50, 60, 20), 1},
                   {QStringLiteral("line"), QRect(80, 50, 40, 20), 1}});
    EXPECT_EQ(text.wordAt({65, 15}), 1);
    // The point lies between the two lines, inside no word's rectangle, so the answer is -1 and
    // not the nearest word.
    EXPECT_EQ(text.wordAt({55, 40}), -1);
    // Dragged backwards from "Second" to "mundo".
    text.select(text.wordAt({20, 60}), text.wordAt({70, 20}));
    // The selection went from word 2 to word 1, yet the text runs from 1 to 2: the ends are put in
    // order first.
    EXPECT_EQ(text.text(), QStringLiteral("mundo\nSecond"));
    text.select(3, 3);
    EXPECT_EQ(text.text(), QStringLiteral("line"));
    text.clear();
    EXPECT_EQ(text.text(), QString());
}

namespace {

// An editor that writes the picture prepared for the file it is given over
// it. The edit of "a.png" waits until the edit of "b.png" has begun, so that
// both are open at once.
struct MarkupTest : CaptureActionsTest {
    // Both paths are built from `dir`, which is ready by then because the base class is
    // constructed before these members.
    QString fixtures = dir.filePath(QStringLiteral("fixtures"));
    QString captures = dir.filePath(QStringLiteral("capturas"));

    void SetUp() override {
        // The folders have to exist before capture() saves pictures into them.
        QDir().mkpath(fixtures);
        QDir().mkpath(captures);
    }
    // Every body can use F, the fixtures folder, and name, the file name of the picture it was
    // given as $1. The script is then registered as the image editor, so it must be set before the
    // edit starts.
    void editor(const QByteArray& body) {
        const QString script =
            test::writeScript(fixtures + QStringLiteral("/editor.sh"),
                              "F='" + fixtures.toUtf8() + "'\nname=$(basename \"$1\")\n" + body);
        platform.tools().set(QStringLiteral("image-editor"), script);
    }
    // The edited version is saved first, under a name the script can build from the capture's own.
    // Only the capture's path is returned.
    QString capture(const QString& name, QColor now, QColor edited) {
        picture(QStringLiteral("fixtures/edited-") + name, {40, 30}, edited);
        return picture(QStringLiteral("capturas/") + name, {40, 30}, now);
    }
    // The pictures are of one colour, so any pixel will do. A file that cannot be read gives an
    // invalid colour, which equals none of the expected ones, so a wait on it simply goes on.
    static QColor colour(const QString& path) { return QImage(path).pixelColor(5, 5); }
};

}  // namespace

// The editor for a.png gives up waiting after 500 × 0.02 = 10 s, within the 20 s of waitFor, so
// edits run one after the other would still end and not hang the test.
TEST_F(MarkupTest, EachEditWritesItsOwnCapture) {
    editor(
        "touch \"$F/started-$name\"\n"
        "if [ \"$name\" = a.png ]; then\n"
        "  i=0; while [ ! -e \"$F/started-b.png\" ] && [ $i -lt 500 ]; do sleep 0.02; "
        "i=$((i+1)); done\n"
        "fi\n"
        "cp \"$F/edited-$name\" \"$1\"");
    const QString a = capture(QStringLiteral("a.png"), Qt::white, Qt::red);
    const QString b = capture(QStringLiteral("b.png"), Qt::white, Qt::blue);
    MarkupEdits& edits = MarkupEdits::shared();
    CaptureMarkup::edit(a);
    CaptureMarkup::edit(b);
    // No loop has turned yet, so this also checks that edit() returns without waiting for the
    // editor and lists its captures in the order they were opened.
    EXPECT_EQ(edits.editing(), (QStringList{a, b}));

    ASSERT_TRUE(waitFor([&] { return edits.editing().isEmpty(); }));
    // Different colours show that neither result went to the other capture.
    EXPECT_EQ(colour(a), QColor(Qt::red));
    EXPECT_EQ(colour(b), QColor(Qt::blue));
    EXPECT_EQ(Captures::shared().edits(), 2);
}

// The background part polls the opener's process id, and kill -0 keeps succeeding until that
// process has ended and been reaped. Its output goes to /dev/null, so it holds no pipe of the
// opener's open. The save therefore comes strictly after the exit, when only the file itself can
// tell that the edit is done.
TEST_F(MarkupTest, AnOpenerThatHandsThePictureOnIsFollowedAfterItExits) {
    // The opener exits at once; what it started saves once it has gone.
    editor(
        "me=$$\n"
        "( while kill -0 $me 2>/dev/null; do sleep 0.02; done; "
        "cp \"$F/edited-$name\" \"$1\" ) >/dev/null 2>&1 &\n"
        "exit 0");
    const QString a = capture(QStringLiteral("a.png"), Qt::white, Qt::darkGreen);
    CaptureMarkup::edit(a);
    ASSERT_TRUE(waitFor([&] { return colour(a) == QColor(Qt::darkGreen); }));
    EXPECT_EQ(Captures::shared().edits(), 1);
}

TEST_F(MarkupTest, AnEditorThatFailsOrIsMissingLeavesTheCaptureAlone) {
    const QString a = capture(QStringLiteral("a.png"), Qt::white, Qt::red);
    const QByteArray before = bytes(a);
    editor("exit 3");
    CaptureMarkup::edit(a);
    ASSERT_TRUE(waitFor([&] { return MarkupEdits::shared().editing().isEmpty(); }));
    // The count is exactly one, so a failure must be logged once and with the editor's own exit
    // status.
    EXPECT_EQ(
        test::logCount(QStringLiteral("capturas: Marcación no terminó (el editor salió con 3)")),
        1);

    platform.tools().unset(QStringLiteral("image-editor"));
    CaptureMarkup::edit(a);
    // The check follows at once with no wait: a missing editor has to be noticed and logged inside
    // edit() itself.
    EXPECT_EQ(test::logCount(QStringLiteral("capturas: Marcación no terminó (no hay editor")), 1);
    EXPECT_TRUE(MarkupEdits::shared().editing().isEmpty());
    EXPECT_EQ(bytes(a), before);
}

TEST_F(CaptureActionsTest, PinnedPanelIsCentredOnTheMainScreenAndLeavesWhenClosed) {
    sim::ScreenSetup screen;
    // The frame is 25 points taller than its visible part, so centring on the wrong one would show
    // in the panel's y.
    screen.frame = Rect(0, 0, 1440, 900);
    screen.visibleFrame = Rect(0, 0, 1440, 875);
    screen.scale = 2;
    platform.desktop().addScreen(screen);
    PinnedPanels& pins = PinnedPanels::shared();
    // A file that cannot be shown gives a null pointer and no panel.
    EXPECT_EQ(pins.show(dir.filePath(QStringLiteral("falta.png"))), nullptr);

    const QString path = picture(QStringLiteral("Captura 9.png"), {3000, 2000}, Qt::gray);
    PinPanel* panel = pins.show(path);
    ASSERT_TRUE(panel);
    const Rect frame = panel->frame();
    // The panel is 525 × 350 as in the size test. Its origin is (1440 - 525) / 2 = 457.5 and (875
    // - 350) / 2 = 262.5, both rounded up.
    EXPECT_EQ(QRectF(frame.x(), frame.y(), frame.width(), frame.height()),
              QRectF(458, 263, 525, 350));
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Captura 9.png"));
    EXPECT_EQ(panel->level(), FloatingPanel::floatingLevel);
    EXPECT_TRUE(panel->joinsAllDesktops());
    EXPECT_EQ(test::logCount(QStringLiteral("capturas: fijé Captura 9.png")), 1);

    EXPECT_EQ(pins.open(), QList<PinPanel*>{panel});
    panel->close();
    // Closing the panel directly must also take it off the shared list, with no call to `pins`.
    EXPECT_TRUE(pins.open().isEmpty());
}

// The capture is the user's: an edit that cannot be written leaves it whole,
// and says so.
TEST_F(MarkupTest, AnEditThatCannotBeWrittenLeavesTheCaptureWhole) {
    editor("cp \"$F/edited-$name\" \"$1\"");
    const QString a = capture(QStringLiteral("a.png"), Qt::white, Qt::red);
    const QByteArray before = bytes(a);
    {
        // The guard has to live through the wait as well, because edit() returns before the editor
        // has ended and the result is only handled while the loops turn.
        const Json::ScopedDiskFull full;
        CaptureMarkup::edit(a);
        ASSERT_TRUE(waitFor([&] { return MarkupEdits::shared().editing().isEmpty(); }));
    }
    // Byte equality is stricter than comparing colours: even the same picture saved anew could
    // differ here.
    EXPECT_EQ(bytes(a), before);
    EXPECT_EQ(test::logCount(QStringLiteral("capturas: no pude guardar la marcación")), 1);
    // Nor does a framed copy claim to be written.
    const Json::ScopedDiskFull full;
    // This second guard lasts to the end of the test. The copy must report failure and also leave
    // no partial file under its name.
    EXPECT_EQ(CaptureTools::framed(a), std::nullopt);
    EXPECT_FALSE(QFile::exists(captures + QStringLiteral("/a con marco.png")));
}
