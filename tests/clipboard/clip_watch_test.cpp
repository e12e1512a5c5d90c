// What the clipboard history records of the simulated clipboard, and what it
// leaves out.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include "captures/capture_files.h"
#include "clipboard/clip_history.h"
#include "platform/sim/sim_platform.h"
#include "support/log_lines.h"
#include "support/png_bytes.h"

using namespace ordivo;

namespace {

using Reps = QMap<QString, QByteArray>;

Reps text(const QString& t) {
    return {{PasteboardType::string, t.toUtf8()}};
}

// Dark lines of text on a light background, as a screenshot shows them.
QImage picture(const QStringList& lines) {
    return test::textPicture(lines, QSize(700, 80 + 60 * int(lines.size())));
}

struct ClipWatchTest : ::testing::Test {
    sim::SimPlatform platform;
    sim::Desktop& desktop = platform.desktop();
    std::unique_ptr<ClipHistory> history;
    QList<Clip> sentToLumbra;

    void SetUp() override {
        desktop.copyFromOtherApp(text(QStringLiteral("ya estaba")));
        history = std::make_unique<ClipHistory>();
        history->setLumbraLink(
            {[] { return true; }, [this](const Clip& c) { sentToLumbra.append(c); }});
        history->refresh();
    }
    std::int32_t app(const QString& bundle) {
        sim::AppSetup setup;
        setup.bundleIdentifier = bundle;
        return desktop.launch(setup);
    }
    // Copies in the front application, then lets the history look.
    void copy(const Reps& reps, double wait = 1.0) {
        desktop.copyFromOtherApp(reps);
        platform.clock().advance(wait);
    }
    QStringList texts() const {
        QStringList out;
        for (const Clip& c : history->items()) out.append(c.text.value_or(QStringLiteral("-")));
        return out;
    }
    QString index() const {
        return platform.paths().appFolder() + QStringLiteral("/clipboard/index.json");
    }
    QByteArray stored() const {
        QFile f(index());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The texts "index.json" holds now.
    QStringList storedTexts() const {
        QStringList out;
        const QJsonArray records = QJsonDocument::fromJson(stored()).array();
        for (const QJsonValue& r : records) out.append(r[QStringLiteral("text")].toString());
        return out;
    }
};

}  // namespace

TEST_F(ClipWatchTest, WhatIsOnTheClipboardAtStartIsNotRecorded) {
    platform.clock().advance(2);
    EXPECT_TRUE(history->items().isEmpty());
    copy(text(QStringLiteral("nuevo")));
    EXPECT_EQ(texts(), QStringList{QStringLiteral("nuevo")});
}

TEST_F(ClipWatchTest, KindsOfCopy) {
    const QString path = QStringLiteral("/home/ana/informe.pdf");
    struct Case {
        const char* why;
        Reps reps;
        std::optional<Clip::Kind> kind;
    } cases[] = {
        {"link alone", text(QStringLiteral("https://ejemplo.es/x?y=1")), Clip::Kind::url},
        {"link and words", text(QStringLiteral("https://ejemplo.es mira")), Clip::Kind::text},
        {"blanks only", text(QStringLiteral(" \n\t ")), std::nullopt},
        {"picture", {{PasteboardType::png, test::pngBytes(picture({}))}}, Clip::Kind::image},
        {"files over their icon and name",
         {{PasteboardType::fileUrl, QUrl::fromLocalFile(path).toEncoded()},
          {PasteboardType::png, test::pngBytes(picture({}))},
          {PasteboardType::string, path.toUtf8()}},
         Clip::Kind::files},
        // Pictures and files as other programs offer them.
        {"jpeg only",
         {{QStringLiteral("image/jpeg"),
           test::imageBytes(picture({QStringLiteral("jpeg")}), "JPG")}},
         Clip::Kind::image},
        {"bmp only",
         {{QStringLiteral("image/bmp"), test::imageBytes(picture({QStringLiteral("bmp")}), "BMP")}},
         Clip::Kind::image},
        {"unreadable picture",
         {{QStringLiteral("image/jpeg"), QByteArray("no es una foto")}},
         std::nullopt},
        {"gnome file list",
         {{QStringLiteral("x-special/gnome-copied-files"),
           "copy\nfile:///home/ana/Fotos/playa%202.jpg\n" + QUrl::fromLocalFile(path).toEncoded()}},
         Clip::Kind::files},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const qsizetype before = history->items().size();
        desktop.copyFromOtherApp(c.reps);
        if (c.reps.contains(PasteboardType::fileUrl))
            desktop.pasteboard.fileUrls = {QUrl::fromLocalFile(path)};
        platform.clock().advance(1);
        if (!c.kind) {
            EXPECT_EQ(history->items().size(), before);
            continue;
        }
        ASSERT_EQ(history->items().size(), before + 1);
        EXPECT_EQ(history->items().first().kind, *c.kind);
    }
    EXPECT_EQ(history->items().first().files,
              QStringList({QStringLiteral("/home/ana/Fotos/playa 2.jpg"), path}));
    const Clip& bmp = history->items()[1];
    ASSERT_TRUE(bmp.image);
    const QImage stored(QDir(history->dir()).filePath(*bmp.image));
    EXPECT_EQ(stored.convertToFormat(QImage::Format_RGB32),
              picture({QStringLiteral("bmp")}).convertToFormat(QImage::Format_RGB32));
}

// Marked copies stay out whatever else they hold; Ordivo's own copy of a
// secret carries the mark.
TEST_F(ClipWatchTest, MarkedCopiesAreNeverRecorded) {
    for (const QString& marker :
         {PasteboardType::concealed, PasteboardType::transient, PasteboardType::autoGenerated}) {
        Reps reps = text(QStringLiteral("contenido"));
        reps.insert(marker, QByteArray());
        copy(reps);
    }
    platform.pasteboard().setConcealedString(QStringLiteral("claude mcp add --header x"));
    platform.clock().advance(1);
    EXPECT_TRUE(history->items().isEmpty());
    copy(text(QStringLiteral("contenido")));
    EXPECT_EQ(history->items().size(), 1);
}

TEST_F(ClipWatchTest, IgnoredApplicationsAndTheSourceOfACopy) {
    const std::int32_t keepass = app(QStringLiteral("org.keepassxc.KeePassXC"));
    const std::int32_t editor = app(QStringLiteral("org.gnome.TextEditor"));
    desktop.activate(keepass);
    copy(text(QStringLiteral("hunter2")));
    EXPECT_TRUE(history->items().isEmpty());
    EXPECT_EQ(test::logCount(QStringLiteral("portapapeles: no guardo")), 0);

    // The owner of the copy counts before the application in front.
    desktop.copyFromOtherApp(text(QStringLiteral("de fondo")), editor);
    platform.clock().advance(1);
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items().first().source, QStringLiteral("org.gnome.TextEditor"));

    platform.defaults().set(QStringLiteral("clipIgnoredApps"),
                            QJsonArray{QStringLiteral("org.gnome.TextEditor")});
    desktop.activate(editor);
    copy(text(QStringLiteral("no")));
    desktop.activate(keepass);
    copy(text(QStringLiteral("ahora sí")));
    EXPECT_EQ(texts(), (QStringList{QStringLiteral("ahora sí"), QStringLiteral("de fondo")}));
}

TEST_F(ClipWatchTest, AccessKeyIsRefusedWithOneLogLine) {
    desktop.activate(app(QStringLiteral("org.gnome.Terminal")));
    copy(text(QStringLiteral("export KEY=sk-") + QString(24, QLatin1Char('a'))));
    EXPECT_TRUE(history->items().isEmpty());
    EXPECT_EQ(test::logLines().filter(QStringLiteral("portapapeles:")),
              QStringList{QStringLiteral("portapapeles: no guardo una copia de "
                                         "org.gnome.Terminal (apiKey)")});
}

TEST_F(ClipWatchTest, OversizedImageRecordsTheTextBesideIt) {
    QByteArray huge("\x89PNG", 4);
    huge.append(QByteArray(ClipHistory::largestImage, 'x'));
    copy({{PasteboardType::png, huge}, {PasteboardType::string, "pie de foto"}});
    ASSERT_EQ(history->items().size(), 1);
    EXPECT_EQ(history->items().first().kind, Clip::Kind::text);
    EXPECT_EQ(history->items().first().text, QStringLiteral("pie de foto"));
    EXPECT_TRUE(QDir(history->dir()).entryList({QStringLiteral("*.png")}).isEmpty());
}

TEST_F(ClipWatchTest, DoubleCopiesSendTheNewestClipOnce) {
    copy(text(QStringLiteral("uno")), 0.3);
    copy(text(QStringLiteral("dos")), 0.3);
    copy(text(QStringLiteral("tres")), 0.7);
    copy(text(QStringLiteral("cuatro")), 0.7);
    ASSERT_EQ(sentToLumbra.size(), 1);
    EXPECT_EQ(sentToLumbra.first().text, QStringLiteral("dos"));

    // Two copies within one look count as one change.
    copy(text(QStringLiteral("cinco")), 0.05);
    copy(text(QStringLiteral("seis")), 1);
    EXPECT_EQ(texts().first(), QStringLiteral("seis"));
    EXPECT_FALSE(texts().contains(QStringLiteral("cinco")));

    platform.defaults().set(QStringLiteral("clipDoubleCopyLumbra"), false);
    copy(text(QStringLiteral("siete")), 0.3);
    copy(text(QStringLiteral("ocho")), 0.3);
    EXPECT_EQ(sentToLumbra.size(), 1);
}

TEST_F(ClipWatchTest, NothingIsReadWhileOffOrWithoutPermission) {
    platform.defaults().set(QStringLiteral("clipHistory"), false);
    history->refresh();
    copy(text(QStringLiteral("apagado")));
    platform.defaults().set(QStringLiteral("clipHistory"), true);
    history->refresh();
    platform.clock().advance(1);
    EXPECT_TRUE(history->items().isEmpty());

    desktop.pasteboard.access = PasteboardAccess::Default;
    copy(text(QStringLiteral("sin permiso")));
    EXPECT_TRUE(history->needsPastePermission());
    EXPECT_TRUE(history->items().isEmpty());
}

// The recognised text is searched and shown: lines the sensitive-text rules
// flag are dropped first.
TEST_F(ClipWatchTest, RecognisedTextLeavesOutFlaggedLines) {
    copy({{PasteboardType::png,
           test::pngBytes(picture({QStringLiteral("Factura 2024"), QStringLiteral("PWD: hunter2"),
                                   QStringLiteral("Total 120 euros")}))}});
    ASSERT_EQ(history->items().size(), 1);
    const Clip& clip = history->items().first();
    ASSERT_TRUE(clip.ocr);
    EXPECT_TRUE(clip.ocr->contains(QStringLiteral("Factura 2024")));
    EXPECT_TRUE(clip.ocr->contains(QStringLiteral("Total 120")));
    EXPECT_FALSE(clip.ocr->contains(QStringLiteral("hunter2")));
    platform.clock().advance(1);
    EXPECT_EQ(ClipHistory().items().first().ocr, clip.ocr);
}

// A text above the bound is kept cut, never inside a character, with one log
// line. The rules read what is kept: a secret beyond the cut does not refuse
// the copy, one within it does. Put back on the clipboard, the cut text is
// the same clip again.
TEST_F(ClipWatchTest, LongTextIsKeptCutAndOnlyTheKeptPartIsClassified) {
    constexpr qsizetype kMegabyte = 1'048'576;
    const QString token = QStringLiteral(" sk-") + QString(24, QLatin1Char('a'));
    // One one-byte letter, then two-byte letters: the bound falls inside one.
    const QString letters = QStringLiteral("x") + QString(kMegabyte / 2 + 10, QChar(0xF1));
    desktop.activate(app(QStringLiteral("org.gnome.TextEditor")));
    copy(text(letters + token));
    ASSERT_EQ(history->items().size(), 1);
    const QString kept = history->items().first().text.value_or(QString());
    EXPECT_EQ(kept.toUtf8().size(), kMegabyte - 1);
    EXPECT_TRUE(letters.startsWith(kept));
    EXPECT_EQ(test::logLines().filter(QStringLiteral("portapapeles:")),
              QStringList{QStringLiteral("portapapeles: recorto una copia de "
                                         "org.gnome.TextEditor de %1 bytes a %2")
                              .arg((letters + token).toUtf8().size())
                              .arg(kMegabyte - 1)});

    history->write(history->items().first());
    platform.clock().advance(1);
    EXPECT_EQ(history->items().size(), 1);

    copy(text(token + letters));
    EXPECT_EQ(history->items().size(), 1);
    EXPECT_EQ(test::logCount(QStringLiteral("(apiKey)")), 1);
}

// While copies stream in, "index.json" is written about once a second, not
// once per copy; each copy still reaches it within a second and a half, and
// a save still waiting when the application quits or the history goes is
// written then.
TEST_F(ClipWatchTest, SavesAreCoalescedAndNothingWaitingIsLost) {
    QList<QByteArray> versions{stored()};
    QStringList copied;
    for (int i = 0; i < 10; ++i) {
        copied.prepend(QStringLiteral("copia %1").arg(i));
        desktop.copyFromOtherApp(text(copied.first()));
        for (int step = 0; step < 3; ++step) {
            platform.clock().advance(0.1);
            if (stored() != versions.last()) versions.append(stored());
        }
    }
    // Three seconds of copies: at most one write per second.
    EXPECT_LE(versions.size(), 1 + 4);
    platform.clock().advance(1.2);
    EXPECT_EQ(storedTexts(), copied);

    copy(text(QStringLiteral("al salir")), 0.2);
    EXPECT_EQ(storedTexts(), copied);
    platform.notifications(NotificationCenterKind::Application)
        .post(Notification{ApplicationNotification::willTerminate, std::nullopt, {}}, true);
    EXPECT_EQ(storedTexts().value(0), QStringLiteral("al salir"));

    copy(text(QStringLiteral("al cerrar")), 0.2);
    history.reset();
    EXPECT_EQ(storedTexts().value(0), QStringLiteral("al cerrar"));
}
