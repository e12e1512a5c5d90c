// Text recognition of capture files with the real engine and its Spanish
// and English data.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

#include "captures/capture_files.h"
#include "captures/capture_tools.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

using test::textPicture;

// Draws known text into picture files in a temporary folder, runs them through CaptureTools and
// compares the strings, word boxes and engine count that come back. The callback forms deliver
// through the virtual clock, so their tests run its pending work before looking at the result,
// while textNow and wordsNow return it directly. The release of idle engines follows the same
// clock, so a quiet minute costs no real waiting.
struct CaptureTextTest : ::testing::Test {
    sim::SimPlatform platform;
    QTemporaryDir dir;

    // The bytes go in unchecked, so a .png name can hold something that is no picture. The file is
    // closed, and so flushed, when f leaves scope, before a reader opens the path.
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

}  // namespace

TEST_F(CaptureTextTest, TwoLinesComeBackInReadingOrder) {
    const QString path = dir.filePath(QStringLiteral("captura.png"));
    ASSERT_TRUE(
        textPicture({QStringLiteral("Hola mundo"), QStringLiteral("Second line")}).save(path));

    // Stays empty until the callback runs, which tells a callback that never came from one that
    // brought an empty text.
    std::optional<QString> got;
    CaptureTools::text(path, [&](QString text) { got = text; });
    platform.clock().runPending();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(*got, QStringLiteral("Hola mundo\nSecond line"));
}

TEST_F(CaptureTextTest, WhatIsNoPictureReadsAsNothing) {
    QByteArray corrupt = QByteArray::fromHex("89504e470d0a1a0a") + QByteArray(64, '\x7f');
    const QString cases[] = {
        file(QStringLiteral("notas.txt"), "Hola mundo\n"),
        file(QStringLiteral("rota.png"), corrupt),
        file(QStringLiteral("vacia.png"), QByteArray()),
        dir.filePath(QStringLiteral("no-existe.png")),
    };
    for (const QString& path : cases)
        EXPECT_EQ(CaptureTools::textNow(path), QString()) << path.toStdString();
    // A blank picture has no lines.
    const QString blank = dir.filePath(QStringLiteral("blanca.png"));
    ASSERT_TRUE(textPicture({}).save(blank));
    EXPECT_EQ(CaptureTools::textNow(blank), QString());
}

TEST_F(CaptureTextTest, WordsComeWithTheirLinesAndWhereTheyLie) {
    const QString path = dir.filePath(QStringLiteral("palabras.png"));
    ASSERT_TRUE(
        textPicture({QStringLiteral("Hola mundo"), QStringLiteral("Second line")}).save(path));

    std::optional<std::vector<CaptureTools::Word>> got;
    CaptureTools::words(path, [&](std::vector<CaptureTools::Word> words) { got = words; });
    platform.clock().runPending();
    ASSERT_TRUE(got.has_value());
    // Stops the test here on a wrong count, because the loop below indexes four words.
    ASSERT_EQ(got->size(), 4u);
    const QStringList texts = {QStringLiteral("Hola"), QStringLiteral("mundo"),
                               QStringLiteral("Second"), QStringLiteral("line")};
    for (int i = 0; i < 4; ++i) {
        const CaptureTools::Word& word = (*got)[size_t(i)];
        EXPECT_EQ(word.text, texts[i]);
        EXPECT_EQ(word.line, i / 2);
        // Lines are drawn from x 40 with their baselines at y 60 and 120.
        const int baseline = 60 + 60 * (i / 2);
        // The box must end no higher than ten pixels above its baseline and start above it. For
        // "Second", i is 2 and the baseline 120, so a box ending near the first line's 60 fails.
        EXPECT_GT(word.box.bottom(), baseline - 10) << i;
        EXPECT_LT(word.box.top(), baseline) << i;
        if (i % 2 == 0)
            EXPECT_NEAR(word.box.left(), 40, 4) << i;
        else
            EXPECT_GT(word.box.left(), (*got)[size_t(i - 1)].box.right()) << i;
    }
    EXPECT_TRUE(CaptureTools::wordsNow(dir.filePath(QStringLiteral("no-existe.png"))).empty());
}

TEST_F(CaptureTextTest, EnginesAreSharedAndGoAfterAQuietMinute) {
    const QString path = dir.filePath(QStringLiteral("uno.png"));
    ASSERT_TRUE(textPicture({QStringLiteral("Hola mundo")}).save(path));
    // Many recognitions at once on worker threads share at most two engines.
    std::vector<std::thread> workers;
    std::atomic<int> read{0};
    for (int i = 0; i < 6; ++i) {
        workers.emplace_back([&] {
            if (CaptureTools::textNow(path) == QStringLiteral("Hola mundo")) ++read;
        });
    }
    // Joined first, so the count is final and no recognition is still running when the engines are
    // counted.
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(read.load(), 6);
    // A range, because the number depends on how far the six calls overlapped.
    EXPECT_GE(CaptureTools::enginesHeld(), 1);
    EXPECT_LE(CaptureTools::enginesHeld(), 2);

    // A use within the minute keeps them; a quiet minute frees them.
    platform.clock().advance(40);
    EXPECT_EQ(CaptureTools::textNow(path), QStringLiteral("Hola mundo"));
    // Now 80 seconds after the first readings but only 40 after the last, so the engines must
    // still be there.
    platform.clock().advance(40);
    EXPECT_GE(CaptureTools::enginesHeld(), 1);
    platform.clock().advance(61);
    EXPECT_EQ(CaptureTools::enginesHeld(), 0);
    // And a later recognition makes one again.
    EXPECT_EQ(CaptureTools::textNow(path), QStringLiteral("Hola mundo"));
    EXPECT_EQ(CaptureTools::enginesHeld(), 1);
}
