// The capture text index on the virtual clock: what sync queues, the reader's
// wait for fresh files, the index file, name suggestions through a fake
// Claude Code program, and the pure text rules. Characters are counted as
// user-perceived characters (grapheme clusters) wherever lengths are checked.
#include "captures/capture_index.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/defaults_keys.h"
#include "captures/capture_files.h"
#include "captures/captures.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;
using test::writeFile;

namespace {

struct CaptureIndexTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::VirtualMainLoop& clock = platform.clock();
    QString home = platform.home();
    QString folder = home + QStringLiteral("/capturas");
    QString indexFile = home + QStringLiteral("/index.json");
    QString asked = home + QStringLiteral("/claude-asked");
    CaptureIndex index{platform, indexFile};

    // A Claude Code program that notes each call and names every capture `answer`.
    void claude(const QByteArray& answer) {
        test::writeScript(home + QStringLiteral("/.local/bin/claude"),
                          "echo call >> '" + asked.toUtf8() +
                              "'\nprintf '%s' '{\"type\":\"result\",\"is_error\":false,"
                              "\"result\":\"" +
                              answer + "\"}'");
    }
    int calls() const {
        QFile f(asked);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // A capture whose picture holds no text (too small to read), `age`
    // seconds old on the virtual clock.
    QString capture(const QString& name, double age) {
        return writeFile(folder + QLatin1Char('/') + name, clock.dateNow() - age, "x");
    }
    QJsonObject stored() const {
        QFile f(indexFile);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object()
                                           : QJsonObject();
    }
};

}  // namespace

TEST_F(CaptureIndexTest, AFreshFileWaitsASecondAndIsNotQueuedAgainMeanwhile) {
    const QString fresh = capture(QStringLiteral("a.png"), 0.3);
    const QString other = capture(QStringLiteral("b.png"), 50);
    index.sync({fresh, other});
    EXPECT_EQ(index.pending(), QStringList({fresh, other}));
    clock.advance(0.9);
    EXPECT_TRUE(index.entries().isEmpty());
    // Read now: a second sync leaves it out.
    index.sync({fresh, other});
    EXPECT_EQ(index.pending(), QStringList({other}));
    clock.advance(0.1);
    EXPECT_TRUE(index.entries().contains(QStringLiteral("a.png")));
    clock.advance(0);
    EXPECT_EQ(index.entries().keys(), test::strings({"a.png", "b.png"}));
    EXPECT_TRUE(index.pending().isEmpty());
}

TEST_F(CaptureIndexTest, OnlyNewOrChangedFilesAreReadAndOnlyChangesAreWritten) {
    const QString a = capture(QStringLiteral("a.png"), 100);
    const QString b = capture(QStringLiteral("b.mov"), 100);
    const double dated = clock.dateNow() - 100;
    index.sync({a, b});
    clock.advance(1);
    ASSERT_EQ(index.entries().size(), 2);
    // The stored form: seconds since 2001 with their fraction, no name member.
    const QJsonObject entry = stored().value(QStringLiteral("a.png")).toObject();
    EXPECT_DOUBLE_EQ(entry.value(QStringLiteral("modified")).toDouble(), dated);
    EXPECT_FALSE(entry.contains(QStringLiteral("name")));

    // Unchanged: nothing queued, nothing written.
    QFile::remove(indexFile);
    index.sync({a, b});
    EXPECT_TRUE(index.pending().isEmpty());
    clock.advance(1);
    EXPECT_FALSE(QFile::exists(indexFile));

    // Changed: queued again; removed: dropped and saved.
    test::setDate(a, clock.dateNow() - 50);
    index.sync({a});
    EXPECT_EQ(index.pending(), QStringList({a}));
    clock.advance(1);
    EXPECT_EQ(stored().keys(), test::strings({"a.png"}));

    // A later launch reads the file instead of the pictures.
    CaptureIndex again(platform, indexFile);
    EXPECT_EQ(again.entries(), index.entries());
    again.sync({a});
    EXPECT_TRUE(again.pending().isEmpty());
}

// Captures read one after another are written together, about once a
// second, not once each; a save still waiting when the application quits or
// the index goes is written then.
TEST_F(CaptureIndexTest, SavesAreCoalescedAndNothingWaitingIsLost) {
    QStringList files;
    for (int i = 0; i < 5; ++i) files.append(capture(QStringLiteral("%1.mov").arg(i), 100));
    QList<qsizetype> storedWhenChanged;
    QObject::connect(&index, &CaptureIndex::entriesChanged,
                     [&] { storedWhenChanged.append(stored().size()); });
    index.sync(files);
    clock.advance(0);
    ASSERT_EQ(index.entries().size(), 5);
    EXPECT_EQ(storedWhenChanged, QList<qsizetype>(5, 0));
    clock.advance(1);
    EXPECT_EQ(stored().size(), 5);

    index.renamed(files[0], folder + QStringLiteral("/nuevo.mov"));
    EXPECT_FALSE(stored().contains(QStringLiteral("nuevo.mov")));
    platform.notifications(NotificationCenterKind::Application)
        .post(Notification{ApplicationNotification::willTerminate, std::nullopt, {}}, true);
    EXPECT_TRUE(stored().contains(QStringLiteral("nuevo.mov")));

    const QString otherFile = home + QStringLiteral("/otro.json");
    {
        CaptureIndex other(platform, otherFile);
        other.sync({files[1]});
        clock.advance(0);
        ASSERT_EQ(other.entries().size(), 1);
    }
    EXPECT_EQ(CaptureIndex(platform, otherFile).entries().keys(), test::strings({"1.mov"}));
}

TEST_F(CaptureIndexTest, SuggestionsGoOnlyToFreshSystemNamedScreenshots) {
    claude("Factura: luz / marzo.");
    QStringList all;
    auto indexed = [&](const QString& name, double age) {
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(folder);
        if (name.endsWith(QStringLiteral(".png")))
            EXPECT_TRUE(test::textPicture({QStringLiteral("Factura de luz")}).save(path));
        else
            writeFile(path, 0, "x");
        test::setDate(path, clock.dateNow() - age);
        all.prepend(path);
        index.sync(all);
        clock.advance(0);
        EXPECT_EQ(index.text(path).value_or(QString()).isEmpty(),
                  name.endsWith(QStringLiteral(".mov")));
        return path;
    };
    const QString fresh = indexed(QStringLiteral("Screenshot 1.png"), 5);
    EXPECT_EQ(index.suggestion(fresh), QStringLiteral("Factura luz marzo"));
    EXPECT_EQ(calls(), 1);
    indexed(QStringLiteral("Screenshot 2.mov"), 5);
    indexed(QStringLiteral("Mi factura.png"), 5);
    const QString old = indexed(QStringLiteral("Screenshot 3.png"), 600);
    EXPECT_EQ(calls(), 1);

    // With the setting off none is asked for by itself, but one is on request.
    platform.defaults().set(Keys::suggestNames, false);
    const QString off = indexed(QStringLiteral("Screenshot 4.png"), 5);
    EXPECT_EQ(calls(), 1);
    index.suggestName(old);
    // A second request while the first is out asks nothing more.
    index.suggestName(old);
    EXPECT_EQ(index.naming(), QSet<QString>({QStringLiteral("Screenshot 3.png")}));
    clock.advance(0);
    EXPECT_EQ(calls(), 2);
    EXPECT_EQ(index.suggestion(old), QStringLiteral("Factura luz marzo"));
    EXPECT_EQ(index.suggestion(off), std::nullopt);
    EXPECT_TRUE(index.naming().isEmpty());
}

TEST_F(CaptureIndexTest, FileNameTable) {
    struct Case {
        QString answer;
        std::optional<QString> name;
    };
    const QString eighty(80, QLatin1Char('a'));
    // Eighty characters, each an "e" and a combining accent (two code units).
    QString accented;
    for (int i = 0; i < 80; ++i) accented += QStringLiteral("e\u0301");
    const Case cases[] = {
        {QStringLiteral("Factura: luz / marzo."), QStringLiteral("Factura luz marzo")},
        {QStringLiteral("\n\n  Error   de\tpago  \nsegunda"), QStringLiteral("Error de pago")},
        {QStringLiteral("\"'`\"\""), std::nullopt},
        {QStringLiteral("   \nPalabras después"), std::nullopt},
        {QStringLiteral("-- .Informe final.- "), QStringLiteral("Informe final")},
        {QStringLiteral("a<b>c|d*e?f\\g"), QStringLiteral("abcdefg")},
        {QStringLiteral("../../x"), QStringLiteral("x")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {eighty, eighty},
        {eighty + QLatin1Char('b'), std::nullopt},
        {accented, accented},
        {accented + QLatin1Char('e'), std::nullopt},
        {QString(), std::nullopt},
        // Control characters are dropped, not kept in the name.
        {QStringLiteral("Fac\u001Btura\u0000 de\u0007 luz"), QStringLiteral("Factura de luz")},
        {QStringLiteral("\u001B[31m\u0000"), QStringLiteral("[31m")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureIndex::fileName(c.answer), c.name) << c.answer.toStdString();
}

TEST_F(CaptureIndexTest, SnippetTable) {
    struct Case {
        QString text, query;
        int length;
        QString expected;
    };
    const QString digits = QStringLiteral("0123456789abcdefghij0123456789");
    const Case cases[] = {
        // Not found: the start, or the whole flattened text when short enough.
        {digits, QStringLiteral("zz"), 10, QStringLiteral("0123456789…")},
        {QStringLiteral("uno\n\ndos\ntres"), QStringLiteral("zz"), 20,
         QStringLiteral("uno dos tres")},
        // In the middle: a window of the length, cut on both sides.
        {digits, QStringLiteral("fgh"), 7, QStringLiteral("…defghij…")},
        // Near the start: no leading mark.
        {digits, QStringLiteral("23"), 10, QStringLiteral("0123456789…")},
        // Case and accents ignored; the text keeps its own.
        {QStringLiteral("Pagó la FACTURA de Marzo"), QStringLiteral(" factura\t"), 7,
         QStringLiteral("…FACTURA…")},
        {QStringLiteral("Canción del año"), QStringLiteral("CANCION"), 7,
         QStringLiteral("Canción…")},
        // A decomposed accent counts as one character and is never cut.
        {QStringLiteral("ae\u0301bcd"), QStringLiteral("zz"), 2, QStringLiteral("ae\u0301…")},
        {QStringLiteral("x"), QString(), 5, QStringLiteral("x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureIndex::snippet(c.text, c.query, c.length), c.expected)
            << c.text.toStdString() << " / " << c.query.toStdString();
}

// The whole road with the real recognition engine: a screenshot saved into a
// captures folder of its own is read, its card number left out, and named.
TEST_F(CaptureIndexTest, AScreenshotIsReadCleanedAndNamedEndToEnd) {
    claude("Factura de luz de marzo");
    const QImage image = test::textPicture(
        {QStringLiteral("Tarjeta 4111 1111 1111 1111"), QStringLiteral("Factura de luz marzo")});
    const QString name = QStringLiteral("Captura de pantalla 2026-12-17 a las 10.00.00.png");
    QDir().mkpath(folder);
    ASSERT_TRUE(image.save(folder + QLatin1Char('/') + name));
    test::setDate(folder + QLatin1Char('/') + name, clock.dateNow() - 5);

    qputenv("ORDIVO_CAPTURES_DIR", folder.toUtf8());
    Captures& captures = Captures::shared();
    qunsetenv("ORDIVO_CAPTURES_DIR");
    EXPECT_TRUE(captures.capturing());
    CaptureIndex& shared = CaptureIndex::shared();
    EXPECT_EQ(shared.file(), folder + QStringLiteral("/.captures-text.json"));
    clock.advance(0);

    const QString path = captures.files().value(0);
    EXPECT_EQ(shared.text(path), QStringLiteral("Factura de luz marzo"));
    EXPECT_EQ(shared.suggestion(path), QStringLiteral("Factura de luz de marzo"));
    EXPECT_EQ(calls(), 1);
    EXPECT_TRUE(shared.naming().isEmpty());
    clock.advance(1);
    EXPECT_EQ(QJsonDocument::fromJson([&] {
                  QFile f(shared.file());
                  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
              }())
                  .object()
                  .value(name)
                  .toObject()
                  .value(QStringLiteral("name")),
              QStringLiteral("Factura de luz de marzo"));
}
