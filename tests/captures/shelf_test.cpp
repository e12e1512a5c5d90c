// The shelf on a temporary home with the simulated desktop and the virtual
// clock: its filters, the capture card's toolbar, menus, chip and result
// mark, the two tabs and their notices, the download tiles and the
// thumbnails made off the main thread.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPdfWriter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTest>
#include <QVariantAnimation>

#include "app/defaults_keys.h"
#include "captures/arrivals.h"
#include "captures/capture_files.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/shelf/arrivals_view.h"
#include "captures/shelf/capture_card.h"
#include "captures/shelf/capture_thumb.h"
#include "captures/shelf/drying_view.h"
#include "captures/shelf/search_field.h"
#include "captures/shelf/shelf_filter.h"
#include "captures/shelf/thumbnails.h"
#include "captures/shelf/tile_grid.h"
#include "companions/header_button.h"
#include "platform/pasteboard.h"
#include "platform/sim/desktop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/virtual_main_loop.h"
#include "style/glass_segmented.h"
#include "support/log_lines.h"

using namespace ordivo;
using test::writeFile;

namespace {

// Cuts each path down to its file name, keeping order and duplicates, so an expected list needn't
// spell out the temporary home: ".../Descargas/informe.pdf" becomes "informe.pdf".
QStringList names(const QStringList& paths) {
    QStringList out;
    for (const QString& p : paths) out.append(QFileInfo(p).fileName());
    return out;
}

// An entry with an empty title stays in the result as "", so the expected lists also pin where the
// gap before "Mandar a la papelera" falls.
QStringList titles(const std::vector<CaptureCard::Entry>& entries) {
    QStringList out;
    for (const CaptureCard::Entry& e : entries) out.append(e.title);
    return out;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own platform.
// `platform` must stay the first member: the clock, the home and the folder are initialised from
// it in declaration order, and it is destroyed after them.
struct ShelfTest : ::testing::Test {
    sim::SimPlatform platform;
    // A reference, so advancing it moves the platform's own time and runs the work queued on it.
    sim::VirtualMainLoop& clock = platform.clock();
    QString home = platform.home();
    QString folder = home + QStringLiteral("/Pictures/Ordivo Capturas");

    // Captures dated an hour apart, newest first as listed; `texts` become
    // the index's entries (read already, so nothing waits for recognition).
    void captures(const QStringList& files, const QMap<QString, QString>& texts = {},
                  const QMap<QString, QString>& suggested = {}) {
        QJsonObject index;
        // With three files the first is dated three hours ago, the second two and the third one,
        // so no two share a date and none lies in the future.
        double date = clock.dateNow() - 3600 * files.size();
        for (const QString& name : files) {
            writeFile(folder + QLatin1Char('/') + name, date);
            // A file missing from `texts` gets no index entry and counts as still to be read. An
            // empty string does make an entry: read, with nothing found.
            if (texts.contains(name)) {
                // The entry carries the very date given to the file, so the two agree about which
                // version was read.
                QJsonObject entry{{QStringLiteral("text"), texts.value(name)},
                                  {QStringLiteral("modified"), date}};
                // A suggestion is stored only inside a text entry; one given for a file that
                // `texts` lacks is dropped.
                if (suggested.contains(name))
                    entry.insert(QStringLiteral("name"), suggested.value(name));
                index.insert(name, entry);
            }
            date += 3600;
        }
        // Tests call this helper before they build a card or a view, so the index is already on
        // disk by then. With no files it still writes an empty JSON object.
        writeFile(CaptureIndex::defaultFile(platform), 0,
                  QJsonDocument(index).toJson(QJsonDocument::Compact));
    }
    // Builds the path without checking that the file exists, so it also serves for names a test
    // expects to appear or vanish. The literal is read as UTF-8 because of names such as
    // "Grabación.mov".
    QString path(const char* name) const {
        return folder + QLatin1Char('/') + QString::fromUtf8(name);
    }
    // The card works on the shared captures and the shared index, so what one card changes is
    // there for another card or a view in the same test.
    CaptureCard card(const char* name) {
        return CaptureCard(path(name), platform, Captures::shared(), CaptureIndex::shared());
    }
};

TEST(ShelfFilterTest, CapturesMatchNameOrRecognisedTextButNotSuggestions) {
    const QStringList files{QStringLiteral("/c/Factura.png"), QStringLiteral("/c/uno.png"),
                            QStringLiteral("/c/dos.png")};
    // Entries are keyed by bare file name while the list holds full paths. Factura.png has no
    // entry, so only its name can match.
    QMap<QString, CaptureIndex::Entry> entries;
    entries.insert(QStringLiteral("uno.png"),
                   {QStringLiteral("El café de la esquina\ncuesta 3 euros"), 0, std::nullopt});
    entries.insert(QStringLiteral("dos.png"),
                   {QStringLiteral("nada"), 0, QStringLiteral("Recibo")});
    // A query is trimmed, and a blank one keeps everything. Case is ignored but accents count:
    // "CAFÉ" finds "café" and "cafe" finds nothing. "3 euros" is found on the second line of a
    // text, and ".png" matches because the extension belongs to the name. "Recibo" exists only as
    // a suggestion, so it keeps nothing.
    const struct {
        const char* query;
        QStringList kept;
    } cases[] = {
        {"", files},
        {"   \t ", files},
        {"  factura ", {QStringLiteral("/c/Factura.png")}},
        {"CAFÉ", {QStringLiteral("/c/uno.png")}},
        {"cafe", {}},
        {"3 euros", {QStringLiteral("/c/uno.png")}},
        {"Recibo", {}},
        {".png", files},
    };
    for (const auto& c : cases) {
        // Names the query in a failure message, since all the rows share one expectation.
        SCOPED_TRACE(c.query);
        EXPECT_EQ(ShelfFilter::captures(files, entries, QString::fromUtf8(c.query)), c.kept);
    }
}

TEST(ShelfFilterTest, DownloadsMatchFileNamesAndSubFoldersAreRelative) {
    const QString root = QStringLiteral("/h/Descargas");
    const QStringList files{root + QStringLiteral("/informe.pdf"),
                            root + QStringLiteral("/fotos/playa.jpg"),
                            root + QStringLiteral("/fotos/2024/julio.jpg")};
    // Two of the paths have "fotos" as a folder, but no file name contains it, so nothing is kept.
    EXPECT_EQ(ShelfFilter::arrivals(files, QStringLiteral("fotos")), QStringList());
    EXPECT_EQ(ShelfFilter::arrivals(files, QStringLiteral(" PLAYA")), QStringList{files[1]});
    // A file directly in the root has an empty sub-folder, deeper levels are joined with slashes,
    // and a slash at the end of the root makes no difference.
    EXPECT_EQ(ShelfFilter::subFolder(files[0], root), QString());
    EXPECT_EQ(ShelfFilter::subFolder(files[1], root), QStringLiteral("fotos"));
    EXPECT_EQ(ShelfFilter::subFolder(files[2], root), QStringLiteral("fotos/2024"));
    EXPECT_EQ(ShelfFilter::subFolder(files[2], root + QLatin1Char('/')),
              QStringLiteral("fotos/2024"));
}

TEST_F(ShelfTest, RecordingsOfferOnlyCopyAndTheFileEntries) {
    // Only the extension sets the two files apart: the .mov is handled as a recording and the .png
    // as a picture.
    captures({QStringLiteral("Grabación.mov"), QStringLiteral("Captura.png")});
    CaptureCard movie = card("Grabación.mov");
    std::vector<CaptureCard::Button> toolbar = movie.toolbar();
    // An assertion, because the next lines index both buttons and would read past the end of a
    // shorter toolbar.
    ASSERT_EQ(toolbar.size(), 2u);
    EXPECT_EQ(toolbar[0].symbol, QStringLiteral("doc.on.doc"));
    EXPECT_EQ(toolbar[1].help, QStringLiteral("Más"));
    EXPECT_EQ(titles(movie.contextMenu()),
              test::strings({"Copiar", "Mostrar en la carpeta", "", "Mandar a la papelera"}));

    CaptureCard shot = card("Captura.png");
    EXPECT_EQ(shot.toolbar().size(), 5u);
    EXPECT_EQ(titles(shot.menuItems()), test::strings({"Copiar con marco", "Mostrar en la carpeta",
                                                       "", "Mandar a la papelera"}));
    // The context menu is four entries of its own followed by the four of `menuItems()`. No entry
    // about names appears, since this capture has no recognised text yet.
    EXPECT_EQ(
        titles(shot.contextMenu()),
        test::strings({"Copiar", "Copiar el texto", "Marcar…", "Fijar encima de todo",
                       "Copiar con marco", "Mostrar en la carpeta", "", "Mandar a la papelera"}));

    // "Mostrar en la carpeta" asks the file manager for the file itself.
    for (const CaptureCard::Entry& e : shot.menuItems())
        if (e.title == QLatin1String("Mostrar en la carpeta")) e.action();
    EXPECT_EQ(platform.desktop().revealedFiles, QStringList{path("Captura.png")});
}

TEST_F(ShelfTest, NameEntriesFollowTextSuggestionAndNaming) {
    // Three states of a capture that has been read: no text found, text without a suggestion, and
    // text with one.
    captures({QStringLiteral("vacía.png"), QStringLiteral("con texto.png"),
              QStringLiteral("sugerida.png")},
             {{QStringLiteral("vacía.png"), QString()},
              {QStringLiteral("con texto.png"), QStringLiteral("Factura de luz")},
              {QStringLiteral("sugerida.png"), QStringLiteral("Recibo")}},
             {{QStringLiteral("sugerida.png"), QStringLiteral("Recibo de marzo")}});
    // A scripted command in the temporary home prints a fixed JSON answer, so the suggestion is
    // "Luz" on every run and needs no network.
    test::writeScript(home + QStringLiteral("/.local/bin/claude"),
                      "printf '%s' '{\"type\":\"result\",\"is_error\":false,\"result\":\"Luz\"}'");
    // With an empty text there is nothing to draw a name from, so the entry is not offered.
    EXPECT_FALSE(
        titles(card("vacía.png").contextMenu()).contains(QStringLiteral("Sugerir un nombre")));

    CaptureCard text = card("con texto.png");
    EXPECT_EQ(text.chip(), CaptureCard::Chip::none);
    EXPECT_TRUE(titles(text.contextMenu()).contains(QStringLiteral("Sugerir un nombre")));
    // The request is only started here; its answer waits for the clock. The checks of the spinner
    // must therefore come before `advance(0)`, after which the chip has moved from thinking to
    // name.
    text.suggestName();
    // While the name is asked for: the spinner, and no name entries at all.
    EXPECT_EQ(text.chip(), CaptureCard::Chip::thinking);
    // The word "nombre" occurs in the titles for suggesting, using and discarding a name, so one
    // search covers all three.
    for (const QString& t : titles(text.contextMenu()))
        EXPECT_FALSE(t.contains(QStringLiteral("nombre")));
    clock.advance(0);
    EXPECT_EQ(text.chip(), CaptureCard::Chip::name);

    CaptureCard named = card("sugerida.png");
    // This list is a snapshot. After `dismissName()` the menu has to be asked for again to show
    // the change.
    const QStringList menu = titles(named.contextMenu());
    EXPECT_TRUE(menu.contains(QStringLiteral("Usar el nombre «Recibo de marzo»")));
    EXPECT_TRUE(menu.contains(QStringLiteral("Descartar el nombre sugerido")));
    EXPECT_FALSE(menu.contains(QStringLiteral("Sugerir un nombre")));
    named.dismissName();
    EXPECT_EQ(named.chip(), CaptureCard::Chip::none);
    EXPECT_TRUE(titles(named.contextMenu()).contains(QStringLiteral("Sugerir un nombre")));
    // Moves time on by a second, so that a save waiting on the clock has reached the disk before
    // the file is read.
    clock.advance(1);
    QFile saved(CaptureIndex::defaultFile(platform));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(saved.readAll()).object();
    // The key must be present and hold an empty string. A missing key would give an undefined JSON
    // value, which does not equal a string, so dismissing a name blanks it and does not remove it.
    EXPECT_EQ(stored.value(QStringLiteral("sugerida.png")).toObject().value(QStringLiteral("name")),
              QString());
}

// The copies happen at 0 s and 1.0 s. The mark is still up at 1.39 s and gone at 1.41 s, so it
// ends about 1.4 s after the first copy and the second one does not prolong it.
TEST_F(ShelfTest, MarksClearOnTheFirstMarksTime) {
    captures({QStringLiteral("Captura.png")});
    CaptureCard shot = card("Captura.png");
    shot.copy();
    clock.advance(1.0);
    shot.copy();
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(shot.flash(), (CaptureCard::Flash{QStringLiteral("doc.on.doc"), true}));
    clock.advance(0.39);
    EXPECT_TRUE(shot.flash());
    clock.advance(0.02);
    EXPECT_FALSE(shot.flash());
}

TEST_F(ShelfTest, CopyingNoTextLeavesTheClipboardAndShowsTheCross) {
    captures({QStringLiteral("Captura.png")});
    // Known contents on the clipboard beforehand, so that clearing it or writing an empty string
    // would both show.
    platform.pasteboard().setString(QStringLiteral("antes"));
    CaptureCard shot = card("Captura.png");
    shot.copyText();
    // The text is read in queued work, so neither the mark nor the log line can be expected before
    // the clock runs.
    clock.advance(0);
    EXPECT_EQ(platform.pasteboard().string(), QStringLiteral("antes"));
    // The second value tells success from failure: false is the cross, while a copy that worked
    // gives true.
    EXPECT_EQ(shot.flash(), (CaptureCard::Flash{QStringLiteral("text.viewfinder"), false}));
    EXPECT_EQ(test::logCount(QStringLiteral("capturas: copié el texto de Captura.png (0 líneas)")),
              1);
}

TEST_F(ShelfTest, ASaveOverACaptureReloadsEveryTile) {
    QImage red(400, 300, QImage::Format_RGB32);
    red.fill(Qt::red);
    captures({QStringLiteral("a.png"), QStringLiteral("b.png")});
    // The pictures must be saved after `captures()`, which writes its own contents to the same
    // paths and would overwrite them.
    red.save(path("a.png"));
    red.save(path("b.png"));
    Captures& shelf = Captures::shared();
    shelf.reload();
    CaptureThumb a(path("a.png")), b(path("b.png"));
    // Tiles ask for their pictures when built, and the answers arrive only when the clock runs.
    clock.advance(0);
    ASSERT_TRUE(a.picture().picture());
    // A picture made from the file itself, not the icon of its type; the test would prove little
    // if the tiles had only icons to reload.
    EXPECT_FALSE(a.picture().picture()->icon);
    const int made = Thumbnails::shared().made();
    // The edit count is part of each tile's key. Raising it from 0 to 1 changes the key of both
    // tiles at once, although neither file was touched, and pictures kept under the old keys no
    // longer serve.
    shelf.setEdits(shelf.edits() + 1);
    EXPECT_TRUE(a.picture().key().startsWith(path("a.png") + QStringLiteral("#1#")));
    EXPECT_TRUE(b.picture().key().startsWith(path("b.png") + QStringLiteral("#1#")));
    clock.advance(0);
    // One new picture for each of the two tiles, counted from the value taken just before the
    // edit.
    EXPECT_EQ(Thumbnails::shared().made(), made + 2);
}

TEST_F(ShelfTest, ATileMadeWhileItsCaptureIsWrittenShowsThePictureOnceItIsWhole) {
    QImage blue(400, 300, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QByteArray whole;
    {
        // The picture is encoded in memory first, so the test can write any part of the same bytes
        // to disk.
        QBuffer buffer(&whole);
        buffer.open(QIODevice::WriteOnly);
        blue.save(&buffer, "PNG");
    }
    // The screenshot tool has written the first bytes only.
    captures({QStringLiteral("Captura.png")});
    // Twenty-four bytes reach no further than the PNG signature and the start of its header, so
    // there are no pixels to decode. The date lies five seconds back, which makes the full file
    // written later differ in date as well as in size.
    writeFile(path("Captura.png"), clock.dateNow() - 5, whole.left(24));
    Captures& shelf = Captures::shared();
    shelf.reload();
    CaptureThumb tile(path("Captura.png"));
    clock.advance(0);
    ASSERT_TRUE(tile.picture().picture());
    // A file that cannot be decoded still gets an answer, the type's icon. That answer must not
    // stick once the file is whole.
    EXPECT_TRUE(tile.picture().picture()->icon);

    // The rest arrives; the folder's watch lists it again.
    writeFile(path("Captura.png"), clock.dateNow(), whole);
    // The same tile object is kept through the reload, so what follows shows it fetching a new
    // picture by itself.
    shelf.reload();
    clock.advance(0);
    ASSERT_TRUE(tile.picture().picture());
    EXPECT_FALSE(tile.picture().picture()->icon);
    // A tile made again now finds that picture kept.
    CaptureThumb again(path("Captura.png"));
    clock.advance(0);
    ASSERT_TRUE(again.picture().picture());
    EXPECT_FALSE(again.picture().picture()->icon);
}

TEST_F(ShelfTest, ClickingTheNameChipRenamesAndTheTileLivesOn) {
    captures({QStringLiteral("Captura.png")},
             {{QStringLiteral("Captura.png"), QStringLiteral("x")}},
             {{QStringLiteral("Captura.png"), QStringLiteral("Recibo de marzo")}});
    // Lists the folder before the view is built, so the view has the capture to make a tile for.
    Captures::shared().reload();
    DryingView view;
    view.resize(380, 600);
    view.show();
    clock.advance(0);
    // Tiles are found by full path. A missing key gives a null pointer, which the cast passes on
    // and the assertion stops.
    auto* tile = qobject_cast<CaptureThumb*>(view.grid()->tiles().value(path("Captura.png")));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->chip());
    QTest::mouseClick(tile->chip(), Qt::LeftButton);
    // Deletes at once what the click handed to `deleteLater()`, which would otherwise wait for an
    // event loop. The rest of the test then runs with those widgets truly gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    clock.advance(0);
    // The suggestion has no extension; the renamed file keeps the one it had.
    EXPECT_TRUE(QFileInfo::exists(path("Recibo de marzo.png")));
    EXPECT_FALSE(QFileInfo::exists(path("Captura.png")));
    auto* renamed =
        qobject_cast<CaptureThumb*>(view.grid()->tiles().value(path("Recibo de marzo.png")));
    ASSERT_TRUE(renamed);
    // The suggestion was used up by the rename, so the new tile has nothing to offer.
    EXPECT_FALSE(renamed->chip());
}

TEST_F(ShelfTest, TheToolbarStaysInsideANarrowTile) {
    captures({QStringLiteral("Captura.png")});
    // Widths on both sides of the point where full-size buttons fit. At 120 the bar can be 108
    // wide at most, too little for five buttons of 24, while at 160 it has up to 148.
    for (const int width : {120, 122, 160, 240}) {
        CaptureThumb tile(path("Captura.png"));
        tile.resize(width, CaptureThumb::pictureHeight);
        tile.show();
        // The toolbar is asked for only after the tile counts as hovered.
        tile.setHovered(true);
        ASSERT_TRUE(tile.toolbar());
        ASSERT_EQ(tile.buttons().size(), 5);
        const QRect bar = tile.toolbar()->geometry();
        EXPECT_GE(bar.left(), 6) << width;
        // `QRect::right()` is the last pixel inside the rectangle. A margin of 6 in a tile of 120
        // leaves pixels 114 to 119 free, so the bar ends at 113, which is 120 - 7.
        EXPECT_EQ(bar.right(), width - 7) << width;
        // Every button keeps room for its symbol, none overlapping the next.
        int right = 0;
        // `right` holds the first free pixel after the previous button: one at 0 with a width of
        // 24 lets the next start at 24. The loop thus also checks that the buttons run from left
        // to right.
        for (ThumbButton* button : tile.buttons()) {
            EXPECT_GE(button->width(), 16) << width;
            EXPECT_GE(button->x(), right) << width;
            right = button->geometry().right() + 1;
        }
        EXPECT_LE(right, bar.width()) << width;
        // A wide tile keeps the full-size buttons.
        if (width >= 160) {
            EXPECT_EQ(tile.buttons().front()->width(), 24);
        }
    }
}

TEST_F(ShelfTest, ThumbnailsForImagesPdfsVideosAndTheRest) {
    const QString dir = home + QStringLiteral("/files");
    // The folder must exist first, since `QImage::save` does not create it.
    QDir().mkpath(dir);
    QImage big(2000, 1000, QImage::Format_RGB32);
    big.fill(Qt::blue);
    big.save(dir + QStringLiteral("/big.png"));
    {
        // The scope finishes the document: the painter is destroyed first and ends its page, then
        // the writer closes the file. Read any earlier, the PDF would be incomplete.
        QPdfWriter pdf(dir + QStringLiteral("/doc.pdf"));
        QPainter p(&pdf);
        p.fillRect(QRect(0, 0, 2000, 2000), Qt::black);
    }
    writeFile(dir + QStringLiteral("/clip.mp4"), 0, "not really a video");
    writeFile(dir + QStringLiteral("/notes.xyz"), 0, "plain");
    // A thumbnailer that answers with a picture of its own.
    QImage frame(64, 36, QImage::Format_RGB32);
    frame.fill(Qt::green);
    frame.save(dir + QStringLiteral("/frame.png"));
    // The script looks through its arguments for -o, takes the next one as the output path and
    // copies frame.png there. It never opens the input, so the text inside clip.mp4 does not
    // matter.
    const QString fake = test::writeScript(
        home + QStringLiteral("/thumbnailer"),
        "while [ $# -gt 0 ]; do [ \"$1\" = -o ] && out=\"$2\"; shift; done\ncp '" +
            (dir + QStringLiteral("/frame.png")).toUtf8() + "' \"$out\"");

    const QSize pixels(260, 180);
    const QImage scaled = Thumbnails::make(dir + QStringLiteral("/big.png"), pixels, std::nullopt);
    // The larger of the two ratios wins: 260/2000 is 0.13 and 180/1000 is 0.18, so 2000 x 1000
    // becomes 360 x 180. The height fits exactly and the width runs over the box.
    EXPECT_EQ(scaled.size(), QSize(360, 180));  // fills the box, decoded small
    const QImage page = Thumbnails::make(dir + QStringLiteral("/doc.pdf"), pixels, std::nullopt);
    ASSERT_FALSE(page.isNull());
    EXPECT_GE(page.width(), 250);
    // The thumbnailer's 64 x 36 picture comes back at its own size; it is not enlarged to fill the
    // box.
    EXPECT_EQ(Thumbnails::make(dir + QStringLiteral("/clip.mp4"), pixels, fake).size(),
              frame.size());
    // Without a thumbnailer a video gives a null image, as an unknown type does. `make()` itself
    // never falls back to an icon in these cases.
    EXPECT_TRUE(Thumbnails::make(dir + QStringLiteral("/clip.mp4"), pixels, std::nullopt).isNull());
    EXPECT_TRUE(
        Thumbnails::make(dir + QStringLiteral("/notes.xyz"), pixels, std::nullopt).isNull());

    // Through the service: the type's icon where nothing can be drawn, made
    // once per key however many ask, then kept.
    Thumbnails& thumbnails = Thumbnails::shared();
    QObject receiver;
    int answers = 0;
    // All three requests use the key "k" and are queued before the clock runs. Each caller gets
    // its own answer, but the picture is made once. `answers` and `receiver` must outlive the
    // `advance(0)` that delivers them.
    for (int i = 0; i < 3; ++i)
        thumbnails.request(dir + QStringLiteral("/notes.xyz"), QStringLiteral("k"), &receiver,
                           [&](const Thumbnails::Picture& picture) {
                               EXPECT_TRUE(picture.icon);
                               EXPECT_FALSE(picture.image.isNull());
                               ++answers;
                           });
    clock.advance(0);
    EXPECT_EQ(answers, 3);
    // The direct calls to `make()` above are not counted; only work done through the service is.
    EXPECT_EQ(thumbnails.made(), 1);
    EXPECT_TRUE(thumbnails.cached(QStringLiteral("k")));
}

TEST_F(ShelfTest, TabSettingAndTheCapturesTabsStates) {
    captures({QStringLiteral("uno.png"), QStringLiteral("dos.png"), QStringLiteral("nueva.png")},
             {{QStringLiteral("uno.png"), QStringLiteral("hola")},
              {QStringLiteral("dos.png"), QStringLiteral("adiós")}});
    // A stored value that names no tab falls back to the captures tab.
    platform.defaults().set(Keys::dryingTab, QStringLiteral("otra cosa"));
    DryingView view;
    view.resize(380, 600);
    EXPECT_FALSE(view.showsDownloads());
    EXPECT_EQ(view.tabs()->selection().toString(), QStringLiteral("captures"));
    // nueva.png has no index entry, so it alone is waiting to be read.
    ASSERT_FALSE(CaptureIndex::shared().pending().isEmpty());

    // Three spaces count as no query for the filter, which keeps all three captures, yet the
    // reading line is shown. Only a truly empty query hides it again.
    view.search()->setQuery(QStringLiteral("   "));
    EXPECT_EQ(view.filtered().size(), 3);
    EXPECT_FALSE(view.readingLine()->isHidden());
    EXPECT_EQ(view.readingLine()->text(), QStringLiteral("Leyendo 1 capturas…"));
    view.search()->setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(view.shown()->property("text"), QStringLiteral("Ninguna captura dice eso"));
    view.search()->setQuery(QString());
    EXPECT_TRUE(view.readingLine()->isHidden());
    EXPECT_EQ(view.shown(), view.grid());

    // The tab is the shared setting: a click writes it, every view follows.
    DryingView other;
    // The click writes the setting at once, while the other view follows when the clock next runs.
    view.tabs()->cell(1)->click();
    EXPECT_EQ(platform.defaults().get(Keys::dryingTab), QStringLiteral("downloads"));
    clock.advance(0);
    EXPECT_TRUE(other.showsDownloads());
    ASSERT_TRUE(other.arrivals());
    // `other` was never shown on screen, so plain visibility would be false. This asks whether the
    // page would be visible if its view were.
    EXPECT_TRUE(other.arrivals()->isVisibleTo(&other));
}

TEST_F(ShelfTest, EmptyFolderHidesTheSearchAndBothNoticesShowPendalmarsFirst) {
    captures({});
    // The setting behind the second notice, the one that says the user turned captures off.
    platform.defaults().set(Keys::capturesDisabledByUser, true);
    sim::AppSetup pendalmar;
    pendalmar.bundleIdentifier = Captures::kPendalmarBundle;
    pendalmar.name = QStringLiteral("Pendalmar");
    platform.desktop().launch(pendalmar);
    // Brings the shared object to life with the other program already running; the second that
    // follows gives it time to notice.
    Captures::shared();
    clock.advance(1);
    DryingView view;
    // Even with a query typed, an empty folder hides the field and shows the hint on taking a
    // capture, not the message for a search without results.
    view.search()->setQuery(QStringLiteral("algo"));
    EXPECT_TRUE(view.search()->isHidden());
    EXPECT_EQ(view.shown()->findChildren<QLabel*>().last()->text(),
              QStringLiteral("Toma una captura con Impr Pant y aparece aquí"));
    const QList<ShelfNotice*> notices = view.visibleNotices();
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[0], view.pendalmarNotice());
    // The order is read from the layout, because a view that was never shown has no dependable
    // positions.
    const QLayout* tab = view.pendalmarNotice()->parentWidget()->layout();
    EXPECT_LT(tab->indexOf(view.pendalmarNotice()), tab->indexOf(view.takeoverNotice()));
    EXPECT_TRUE(view.takeoverNotice()->text().startsWith(QStringLiteral("Apagaste Capturas")));
}

TEST_F(ShelfTest, HeaderShowsImportsOnlyWhenThereIsSomethingToBring) {
    captures({});
    DryingActions bare;
    // With nothing to import, the button that opens the folder is the only one.
    ASSERT_EQ(bare.buttons().size(), 1);
    EXPECT_EQ(bare.buttons()[0]->toolTip(), QStringLiteral("Abrir la carpeta de capturas"));
    bare.buttons()[0]->click();
    EXPECT_EQ(platform.desktop().openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
}

TEST_F(ShelfTest, DownloadTilesAndTheirTab) {
    const QString downloads = platform.paths().downloads();
    const double now = clock.dateNow();
    writeFile(downloads + QStringLiteral("/informe.pdf"), now - 60);
    writeFile(downloads + QStringLiteral("/fotos/playa.jpg"), now - 30);
    // The second argument is the root the label is measured from: a file directly in it gets no
    // label, one in "fotos" gets that name.
    ArrivalThumb top(downloads + QStringLiteral("/informe.pdf"), downloads);
    ArrivalThumb below(downloads + QStringLiteral("/fotos/playa.jpg"), downloads);
    EXPECT_FALSE(top.folderLabel());
    ASSERT_TRUE(below.folderLabel());
    EXPECT_EQ(below.folderLabel()->text(), QStringLiteral("fotos"));
    EXPECT_EQ(top.menuTitles(), test::strings({"Abrir", "Copiar", "Mostrar en la carpeta"}));
    top.runMenuEntry(QStringLiteral("Abrir"));
    EXPECT_EQ(platform.desktop().openedUrls,
              QList<QUrl>{QUrl::fromLocalFile(downloads + QStringLiteral("/informe.pdf"))});

    // Showing the tab lists the folder again, and starts with no query.
    ArrivalsView view;
    // Set before the view is shown, so the check for an empty query further down proves that
    // showing it clears the field.
    view.search()->setQuery(QStringLiteral("fotos"));
    const std::uint64_t scans = Arrivals::shared().scans();
    view.show();
    clock.advance(0);
    // Exactly one more scan: showing the tab lists the folder once, not once for each thing that
    // changes on the way.
    EXPECT_EQ(Arrivals::shared().scans(), scans + 1);
    EXPECT_EQ(view.search()->query(), QString());
    // (The folder and its file came together: an unpacked archive, left out.)
    EXPECT_EQ(names(view.filtered()), test::strings({"informe.pdf"}));
    // As in the filter's own test, a folder's name finds no file.
    view.search()->setQuery(QStringLiteral("fotos"));
    EXPECT_EQ(view.shown()->property("text"), QStringLiteral("Ningún archivo se llama así"));
}

}  // namespace

namespace {

TEST(TileGridTest, OnlyTheRowsInViewHaveTiles) {
    int made = 0;
    // The grid calls this whenever it needs a widget for a key, so `made` counts creations while
    // `tiles()` gives only those alive now.
    TileGrid grid(96, [&](const QString&, QWidget* parent) {
        ++made;
        return new QWidget(parent);
    });
    // A margin of 2 on each side, three columns of 120 and two gaps of 10: 384 in all.
    grid.resize(2 + 3 * 120 + 2 * 10 + 2, 400);
    grid.show();
    QStringList keys;
    for (int i = 0; i < 500; ++i) keys.append(QString::number(i));
    grid.setKeys(keys);
    EXPECT_EQ(grid.columns(), 3);
    // Four rows in view and one below: fifteen tiles of five hundred.
    EXPECT_EQ(grid.tiles().size(), 15);
    // Key 4 is in the second row and second column: x is 2 + 120 + 10 = 132, and y is 2 + 96 + 10
    // = 108.
    EXPECT_EQ(grid.tiles().value(QStringLiteral("4"))->geometry(), QRect(132, 108, 120, 96));
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    EXPECT_TRUE(grid.tiles().contains(QStringLiteral("499")));
    EXPECT_FALSE(grid.tiles().contains(QStringLiteral("0")));
    // Scrolled to the end, the view may cut rows at both edges, so up to six rows of three are
    // accepted.
    EXPECT_LE(grid.tiles().size(), 18);
    // A tile whose key stays keeps its widget.
    const int before = made;
    // Dropping the first key moves every other key one place. Widgets tied to positions would
    // nearly all be made again; tied to keys, only a few at the edge of the view are new.
    QStringList fewer = keys;
    fewer.removeFirst();
    grid.setKeys(fewer);
    EXPECT_LT(made - before, 5);
}

}  // namespace

namespace {

TEST_F(ShelfTest, NoticesFoldShutAndOpenOnTheMotion) {
    ShelfNotice notice(
        QStringLiteral("Aviso"), QStringLiteral("Botón"), QStringLiteral("xmark"),
        [] { return QColor(Qt::red); }, [] {});
    // The second argument asks for no motion, so the notice starts fully open and the first fold
    // has something to close.
    notice.setShown(true, false);
    // Jumps the animation to its end, so the test waits for no real time and can look at both the
    // start and the finish of each move.
    auto finish = [&] {
        QVariantAnimation& a = notice.reveal().animation();
        a.setCurrentTime(a.totalDuration());
    };
    notice.setShown(false, true);
    EXPECT_FALSE(notice.isHidden());  // still folding shut
    finish();
    EXPECT_TRUE(notice.isHidden());
    notice.setShown(true, true);
    EXPECT_FALSE(notice.isHidden());
    // Opening makes the notice visible at once but with no height; the animation then lets it
    // grow.
    EXPECT_EQ(notice.maximumHeight(), 0);
    finish();
    // Once open, the height limit is lifted to Qt's "no maximum". A limit left at the last
    // animated height would cut off text that later needs more lines.
    EXPECT_EQ(notice.maximumHeight(), QWIDGETSIZE_MAX);
}

}  // namespace
