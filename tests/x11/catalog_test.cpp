// The window catalog on a real window manager, through ordivo-windows: the
// list comes front to back with titles, and the picture written is the
// window's own, covered or not.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "x11/capture_support.h"

namespace ordivo::x11test {
namespace {

class CatalogTool : public Capture {
  protected:
    struct Run {
        int status = -1;
        QStringList lines;
        QString errors;
    };
    static Run run(const QStringList& arguments) {
        QProcess tool;
        tool.start(QStringLiteral(ORDIVO_WINDOWS_TOOL), arguments);
        Run r;
        if (!tool.waitForFinished(60000)) return r;
        r.status = tool.exitCode();
        r.lines = QString::fromUtf8(tool.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        r.errors = QString::fromUtf8(tool.readAllStandardError());
        return r;
    }
    // The line of a window, by its number as the tool prints it; -1 when none.
    static qsizetype lineOf(const QStringList& lines, std::uint32_t window) {
        const QString number = QStringLiteral("0x%1 ").arg(window, 8, 16, QLatin1Char('0'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(number)) return i;
        }
        return -1;
    }
};

TEST_F(CatalogTool, ListsFrontToBackAndWritesTheWindowsPicture) {
    Patterned p = patterned();
    ASSERT_TRUE(p.client);
    const std::uint32_t patternWindow = p.client->window();
    p.client->command(QStringLiteral("title patrón"));
    ASSERT_TRUE(waitUntil([patternWindow] {
        for (const WindowInfo& w : Platform::current().windowServer().windowList(false)) {
            if (w.number == patternWindow) return w.name == QStringLiteral("patrón");
        }
        return false;
    }));
    std::unique_ptr<TestClient> plain = TestClient::start(
        {QStringLiteral("--title"), QStringLiteral("liso"), QStringLiteral("--pos"),
         QStringLiteral("600,300"), QStringLiteral("--size"), QStringLiteral("300x200")});
    ASSERT_TRUE(plain);
    ASSERT_TRUE(showsPattern(framedPicture(p), p.inPicture()));
    ASSERT_TRUE(waitUntil([&] { return !frameOf(plain->window()).isEmpty(); }));
    const QRect plainFrame = frameOf(plain->window());
    const QRect plainInside = clientOf(plain->window()).translated(-plainFrame.topLeft());
    const auto paintedBlue = [&](const QImage& i) { return allOf(i.copy(plainInside), kBlue); };
    ASSERT_TRUE(paintedBlue(windowPicture(plain->window(), plainFrame.size(), paintedBlue)));

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ventana.png"));
    Run r = run({QStringLiteral("--png"), file});
    ASSERT_EQ(r.status, 0) << r.errors.toStdString();
    const qsizetype pattern = lineOf(r.lines, patternWindow);
    const qsizetype front = lineOf(r.lines, plain->window());
    ASSERT_GE(pattern, 0) << r.lines.join(u'\n').toStdString();
    ASSERT_GE(front, 0) << r.lines.join(u'\n').toStdString();
    EXPECT_LT(front, pattern) << "the newer window is in front";
    EXPECT_TRUE(r.lines[pattern].contains(QStringLiteral("«patrón»")))
        << r.lines[pattern].toStdString();
    EXPECT_TRUE(r.lines[front].contains(QStringLiteral("«liso»")));
    // The front-most by default: the plain client, all blue inside its frame.
    QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(paintedBlue(picture));

    // Another window by number, under a cover: its own pixels, at the size
    // of its frame (a scale of 1 and narrower than the limit).
    std::unique_ptr<TestClient> covering = cover();
    ASSERT_TRUE(covering);
    QFile::remove(file);
    r = run({QStringLiteral("--png"), file, QStringLiteral("--window"),
             QStringLiteral("0x%1").arg(patternWindow, 0, 16)});
    ASSERT_EQ(r.status, 0) << r.errors.toStdString();
    EXPECT_EQ(lineOf(r.lines, covering->window()), 0) << "the cover is in front now";
    picture = QImage(file);
    EXPECT_EQ(picture.size(), p.frame.size());
    EXPECT_TRUE(showsPattern(picture, p.inPicture()));
}

TEST_F(CatalogTool, AWindowThatCannotBePicturedFails) {
    std::unique_ptr<TestClient> client = TestClient::start({});
    ASSERT_TRUE(client);
    x.iconify(client->window());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nada.png"));
    const Run r = run({QStringLiteral("--png"), file, QStringLiteral("--window"),
                       QString::number(client->window())});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace ordivo::x11test
