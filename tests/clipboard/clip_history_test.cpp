// The clipboard history's store: the index file, insertion, clearing and
// writing a clip back.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include "clipboard/clip_history.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"
#include "support/png_bytes.h"

using namespace ordivo;

namespace {

Clip historyClip(const QString& text, bool pinned = false) {
    Clip c;
    c.id = QUuid::createUuid();
    c.kind = Clip::Kind::text;
    c.text = text;
    c.date = 1000;
    c.hash = ClipHistory::hash(QStringLiteral("text"), text);
    c.pinned = pinned;
    return c;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray pngOf(QColor color) {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(color);
    return test::pngBytes(image);
}

// Three clips with every optional field used once, and their stored form:
// compact, keys in order, upper-case ids, dates since 2001, absent keys left out.
QList<Clip> goldenClips() {
    Clip text;
    text.id = QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000000a}"));
    text.kind = Clip::Kind::url;
    text.text = QStringLiteral("https://ejemplo.es/a b");
    text.source = QStringLiteral("org.mozilla.firefox");
    text.date = 787654321.25;
    text.hash = ClipHistory::hash(QStringLiteral("text"), *text.text);
    text.pinned = true;
    Clip image;
    image.id = QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000000b}"));
    image.kind = Clip::Kind::image;
    image.image = QStringLiteral("0123456789abcdef.png");
    image.date = 787654000;
    image.hash = QString(64, QLatin1Char('0'));
    image.ocr = QString();
    image.inLumbra = true;
    Clip files;
    files.id = QUuid(QStringLiteral("{0a1b2c3d-0000-4000-8000-00000000000c}"));
    files.kind = Clip::Kind::files;
    files.files = QStringList{QStringLiteral("/home/ana/a.txt"), QStringLiteral("/home/ana/b/")};
    files.date = 1.5;
    files.hash = QString(64, QLatin1Char('f'));
    return {text, image, files};
}

const char* kGolden =
    R"([{"date":787654321.25,"hash":"8a84d83f6b5942b72a53c4111ae620e895276d394c433e0e9fb2bcbc16da5591",)"
    R"("id":"0A1B2C3D-0000-4000-8000-00000000000A","kind":"url","pinned":true,)"
    R"("source":"org.mozilla.firefox","text":"https://ejemplo.es/a b"},)"
    R"({"date":787654000,"hash":"0000000000000000000000000000000000000000000000000000000000000000",)"
    R"("id":"0A1B2C3D-0000-4000-8000-00000000000B","image":"0123456789abcdef.png","inLumbra":true,)"
    R"("kind":"image","ocr":"","pinned":false},)"
    R"({"date":1.5,"files":["/home/ana/a.txt","/home/ana/b/"],)"
    R"("hash":"ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",)"
    R"("id":"0A1B2C3D-0000-4000-8000-00000000000C","kind":"files","pinned":false}])";

struct ClipHistoryTest : ::testing::Test {
    sim::SimPlatform platform;
    QString folder() const {
        return QDir(platform.paths().appFolder()).filePath(QStringLiteral("clipboard"));
    }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }
    QString index() const { return file(QStringLiteral("index.json")); }

    // A history that holds `clips` as stored.
    std::unique_ptr<ClipHistory> holding(const QList<Clip>& clips) {
        QJsonArray records;
        for (const Clip& c : clips) records.append(c.toJson());
        writeAll(index(), QJsonDocument(records).toJson(QJsonDocument::Compact));
        return std::make_unique<ClipHistory>();
    }
};

}  // namespace

TEST_F(ClipHistoryTest, HashIsSha256OfKindWordThenContent) {
    EXPECT_EQ(ClipHistory::hash(QStringLiteral("text"), QStringLiteral("abc")),
              QStringLiteral("079c78de91949fcda96e4e0c8427e71e4dc90fe78da365a3340a247df7053ff8"));
    EXPECT_EQ(ClipHistory::hash(QStringLiteral("text"), QStringLiteral("añ")),
              QStringLiteral("d09d0622cd4b47d71fffd1381c579352aed8f35fefe94b336c01c368623e8f77"));
}

TEST_F(ClipHistoryTest, GoldenIndexIsWrittenAndReadBack) {
    const QList<Clip> clips = goldenClips();
    const QByteArray golden(kGolden);
    auto history = holding(clips);
    EXPECT_EQ(history->items(), clips);
    history->save();
    platform.clock().advance(1);
    EXPECT_EQ(readAll(index()), golden);
}

TEST_F(ClipHistoryTest, SearchableJoinsPresentFieldsWithSingleBlanks) {
    const QList<Clip> clips = goldenClips();
    EXPECT_EQ(clips[0].searchable(), QStringLiteral("https://ejemplo.es/a b org.mozilla.firefox"));
    // An empty recognised text still brings its separator.
    Clip image = clips[1];
    image.source = QStringLiteral("org.gimp.GIMP");
    EXPECT_EQ(image.searchable(), QStringLiteral(" org.gimp.GIMP"));
    Clip files = clips[2];
    files.source = QStringLiteral("org.gnome.Nautilus");
    EXPECT_EQ(files.searchable(), QStringLiteral("a.txt b org.gnome.Nautilus"));
}

TEST_F(ClipHistoryTest, DuplicateKeepsIdPinRecognisedTextAndMark) {
    Clip first = historyClip(QStringLiteral("hola"), true);
    first.ocr = QStringLiteral("leído");
    first.inLumbra = true;
    const Clip other = historyClip(QStringLiteral("otra"));
    Clip again = historyClip(QStringLiteral("hola"));
    again.kind = Clip::Kind::url;  // the latest copy's kind wins
    const QList<Clip> list = ClipHistory::insert(again, {other, first}, 200);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, first.id);
    EXPECT_TRUE(list[0].pinned);
    EXPECT_EQ(list[0].ocr, QStringLiteral("leído"));
    EXPECT_EQ(list[0].inLumbra, true);
    EXPECT_EQ(list[0].kind, Clip::Kind::url);
    EXPECT_EQ(list[1].id, other.id);
}

TEST_F(ClipHistoryTest, TrimmingDropsOldestUnpinnedAndNeverPinned) {
    QList<Clip> list;
    for (int i = 0; i < 200; ++i) list.append(historyClip(QString::number(i)));
    // Five pinned clips spread through the list, one at the very end.
    for (int at : {0, 50, 120, 199})
        list.insert(at, historyClip(QStringLiteral("p%1").arg(at), true));
    list.append(historyClip(QStringLiteral("p-last"), true));
    const Clip oldestUnpinned = list[203];
    ASSERT_FALSE(oldestUnpinned.pinned);
    const QList<Clip> after = ClipHistory::insert(historyClip(QStringLiteral("nuevo")), list, 200);
    EXPECT_EQ(after.size(), 205);
    EXPECT_EQ(after.first().text, QStringLiteral("nuevo"));
    EXPECT_FALSE(after.contains(oldestUnpinned));
    EXPECT_EQ(std::count_if(after.begin(), after.end(), [](const Clip& c) { return c.pinned; }), 5);
    EXPECT_TRUE(after.last().pinned);

    QList<Clip> pinnedOnly{historyClip(QStringLiteral("a"), true),
                           historyClip(QStringLiteral("b"), true)};
    EXPECT_EQ(ClipHistory::insert(historyClip(QStringLiteral("c")), pinnedOnly, 0).size(), 2);
}

TEST_F(ClipHistoryTest, ClearKeepsPinnedClipsAndOnlyTheirImages) {
    Clip kept = historyClip(QStringLiteral("imagen"), true);
    kept.kind = Clip::Kind::image;
    kept.text.reset();
    kept.image = QStringLiteral("aaaaaaaaaaaaaaaa.png");
    Clip dropped = kept;
    dropped.id = QUuid::createUuid();
    dropped.pinned = false;
    dropped.image = QStringLiteral("bbbbbbbbbbbbbbbb.png");
    for (const char* name :
         {"aaaaaaaaaaaaaaaa.png", "bbbbbbbbbbbbbbbb.png", "cccccccccccccccc.png", "notas.txt"}) {
        writeAll(file(QString::fromLatin1(name)), "x");
    }
    auto history = holding({dropped, historyClip(QStringLiteral("t")), kept});
    QSignalSpy changed(history.get(), &ClipHistory::itemsChanged);
    history->clear();
    EXPECT_EQ(history->items(), QList<Clip>{kept});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files, QDir::Name),
              (QStringList{QStringLiteral("aaaaaaaaaaaaaaaa.png"), QStringLiteral("index.json"),
                           QStringLiteral("notas.txt")}));
    platform.clock().advance(1);
    EXPECT_EQ(ClipHistory().items(), QList<Clip>{kept});
}

TEST_F(ClipHistoryTest, MarkInLumbraSetsTheFlagAndSaves) {
    const Clip a = historyClip(QStringLiteral("a"));
    auto history = holding({a});
    QSignalSpy changed(history.get(), &ClipHistory::itemsChanged);
    history->markInLumbra(QUuid::createUuid());
    EXPECT_EQ(changed.count(), 0);
    history->markInLumbra(a.id);
    EXPECT_EQ(changed.count(), 1);
    platform.clock().advance(1);
    EXPECT_EQ(ClipHistory().items().first().inLumbra, true);
}

TEST_F(ClipHistoryTest, PngNormalisation) {
    const QByteArray png = pngOf(Qt::red);
    EXPECT_EQ(ClipHistory::png(png), png);
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    const std::optional<QByteArray> converted = ClipHistory::png(bmp);
    ASSERT_TRUE(converted);
    EXPECT_TRUE(converted->startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(*converted).pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(ClipHistory::png("no es una imagen"), std::nullopt);
}

TEST_F(ClipHistoryTest, WriteBackPutsEachKindOnTheClipboard) {
    Pasteboard& board = platform.pasteboard();
    const QByteArray png = pngOf(Qt::green);
    writeAll(file(QStringLiteral("1111111111111111.png")), png);
    Clip image = historyClip(QString());
    image.kind = Clip::Kind::image;
    image.text.reset();
    image.image = QStringLiteral("1111111111111111.png");
    Clip files = historyClip(QString());
    files.kind = Clip::Kind::files;
    files.text.reset();
    files.files = QStringList{QStringLiteral("/tmp/a b.txt")};
    auto history = holding({});

    history->write(historyClip(QStringLiteral("hola")));
    EXPECT_EQ(board.string(), QStringLiteral("hola"));
    history->write(image);
    EXPECT_EQ(board.data(PasteboardType::png), png);
    EXPECT_EQ(board.string(), std::nullopt);
    history->write(files);
    EXPECT_EQ(board.fileUrls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/a b.txt"))});

    // The picture's file is gone: the clipboard is left empty.
    QFile::remove(file(QStringLiteral("1111111111111111.png")));
    history->write(image);
    EXPECT_TRUE(board.types().isEmpty());
}

// A record this version cannot read costs only itself; the file is kept
// aside before the next save replaces it.
TEST_F(ClipHistoryTest, UnreadableRecordIsSkippedAndTheFileKeptAside) {
    const Clip pinned = historyClip(QStringLiteral("fijado"), true);
    QJsonObject newer = historyClip(QStringLiteral("nota")).toJson();
    newer.insert(QStringLiteral("kind"), QStringLiteral("note"));
    QJsonObject damaged = historyClip(QStringLiteral("roto")).toJson();
    damaged.remove(QStringLiteral("hash"));
    const QByteArray stored =
        QJsonDocument(QJsonArray{newer, pinned.toJson(), damaged}).toJson(QJsonDocument::Compact);
    writeAll(index(), stored);

    ClipHistory history;
    EXPECT_EQ(history.items(), QList<Clip>{pinned});
    EXPECT_EQ(test::logCount(QStringLiteral("portapapeles: index.json, registro 1 ilegible")), 1);
    EXPECT_EQ(test::logCount(QStringLiteral("portapapeles: index.json, registro 3 ilegible")), 1);
    history.save();
    platform.clock().advance(1);
    EXPECT_EQ(readAll(file(QStringLiteral("index-ilegible-1.json"))), stored);
    EXPECT_EQ(ClipHistory().items(), QList<Clip>{pinned});
    // Kept once: the next save has nothing more to keep.
    history.save();
    platform.clock().advance(1);
    EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("index-ilegible-2.json"))));
}

// A date no count of years can tell is refused as the record is read, not
// met by the cards that tell each clip's age.
TEST_F(ClipHistoryTest, DatesOutOfRangeAreNotRead) {
    QJsonArray records;
    const Clip kept = historyClip(QStringLiteral("hoy"));
    for (const double date : {1e300, -1e300, 1e12, -1e12}) {
        QJsonObject far = historyClip(QStringLiteral("lejos %1").arg(date)).toJson();
        far.insert(QStringLiteral("date"), date);
        records.append(far);
    }
    QJsonObject old = historyClip(QStringLiteral("antes")).toJson();
    old.insert(QStringLiteral("date"), -1e10);
    records.append(old);
    records.append(kept.toJson());
    writeAll(index(), QJsonDocument(records).toJson(QJsonDocument::Compact));

    ClipHistory history;
    ASSERT_EQ(history.items().size(), 2);
    EXPECT_EQ(history.items()[0].date, -1e10);
    EXPECT_EQ(history.items()[1], kept);
    EXPECT_EQ(test::logCount(QStringLiteral("(«date» fuera de rango)")), 4);
}

TEST_F(ClipHistoryTest, IndexThatIsNoJsonStartsEmptyAndIsKeptAside) {
    writeAll(index(), "[{\"id\":");
    ClipHistory history;
    EXPECT_TRUE(history.items().isEmpty());
    history.save();
    platform.clock().advance(1);
    EXPECT_EQ(readAll(file(QStringLiteral("index-ilegible-1.json"))), "[{\"id\":");
    EXPECT_EQ(readAll(index()), "[]");
}

// A clip trimmed off the end takes its picture with it, unless another clip
// still names the file; files the history did not make stay.
TEST_F(ClipHistoryTest, TrimmingDeletesTheImagesNoClipNames) {
    auto imageClip = [&](QColor color, bool pinned) {
        const QByteArray png = pngOf(color);
        Clip c = historyClip(QString(), pinned);
        c.kind = Clip::Kind::image;
        c.text.reset();
        c.hash = ClipHistory::hash(QStringLiteral("image"), png);
        c.image = c.hash.left(16) + QStringLiteral(".png");
        writeAll(file(*c.image), png);
        return c;
    };
    const Clip pinned = imageClip(Qt::red, true);
    const Clip recopied = imageClip(Qt::green, false);
    const Clip oldest = imageClip(Qt::blue, false);
    QList<Clip> stored{pinned, recopied};
    for (int i = 0; i < ClipHistory::limit - 2; ++i)
        stored.append(historyClip(QStringLiteral("t%1").arg(i)));
    stored.append(oldest);
    writeAll(file(QStringLiteral("notas.txt")), "x");
    auto history = holding(stored);
    history->refresh();

    // The picture named by the clip that moves to the front stays.
    platform.desktop().copyFromOtherApp({{PasteboardType::png, pngOf(Qt::green)}});
    platform.clock().advance(1);
    ASSERT_EQ(history->items().first().id, recopied.id);
    EXPECT_TRUE(QFileInfo::exists(file(*recopied.image)));
    EXPECT_TRUE(QFileInfo::exists(file(*oldest.image)));

    platform.desktop().copyFromOtherApp({{PasteboardType::string, "nuevo"}});
    platform.clock().advance(1);
    ASSERT_EQ(history->items().size(), ClipHistory::limit + 1);
    EXPECT_FALSE(history->items().contains(oldest));
    EXPECT_FALSE(QFileInfo::exists(file(*oldest.image)));
    for (const QString& name : {*pinned.image, *recopied.image, QStringLiteral("notas.txt")})
        EXPECT_TRUE(QFileInfo::exists(file(name))) << name.toStdString();
}

// The folder and what the history writes in it are the owner's alone,
// whatever the process's file-creation mask lets others have.
TEST_F(ClipHistoryTest, FolderAndItsFilesAreTheOwnersOnly) {
    const mode_t mask = umask(022);
    {
        ClipHistory history;
        history.refresh();
        platform.desktop().copyFromOtherApp({{PasteboardType::string, "privado"}});
        platform.clock().advance(1);
        platform.desktop().copyFromOtherApp({{PasteboardType::png, pngOf(Qt::red)}});
        platform.clock().advance(2);
        ASSERT_EQ(history.items().size(), 2);
        const QString image = file(*history.items().first().image);
        const auto mode = [](const QString& path) {
            struct stat st {};
            return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
        };
        EXPECT_EQ(mode(folder()), 0700u);
        EXPECT_EQ(mode(index()), 0600u);
        EXPECT_EQ(mode(image), 0600u);
    }
    umask(mask);
}
