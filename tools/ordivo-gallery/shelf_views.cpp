/*
 * Builds the gallery views of the captures shelf, filling sample folders under the current
 * platform's paths with painted screenshots and showing the shelf widgets on them. Each view
 * centres on a ShelfPanel, which writes its folder, points CaptureIndex and Captures at it through
 * an environment variable, and keeps both alive for the body set on it. Sample files and desktop
 * changes are put in place before the body widget is constructed. Thumbnails arrive later through
 * the virtual clock, which the panel drives from real timers. Files and launched applications
 * outlast the panel that made them.
 */
#include "shelf_views.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/screenshot_location.h"
#include "captures/shelf/arrivals_view.h"
#include "captures/shelf/capture_thumb.h"
#include "captures/shelf/drying_view.h"
#include "captures/shelf/tile_grid.h"
#include "glass_body.h"
#include "platform/file_dates.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/sim/desktop.h"
#include "platform/sim/sim_platform.h"
#include "platform/sim/virtual_main_loop.h"
#include "style/backgrounds.h"
#include "style/glass_segmented.h"
#include "style/look.h"

namespace ordivo::gallery {

namespace {

// A screenshot-like picture: a window with a title bar and lines of text.
QImage sampleShot(const QColor& tint, const QStringList& lines, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(246, 247, 250));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, size.width(), 44), tint);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(40, 44, 52));
    // Baselines sit 46 pixels apart below the 44-pixel bar, so three lines land at 100, 146 and
    // 192.
    int y = 100;
    for (const QString& line : lines) {
        p.drawText(40, y, line);
        y += 46;
    }
    // A block measured from the bottom right corner: at 1280 × 800 it covers x 1020 to 1220 and y
    // 660 to 750.
    p.fillRect(QRect(size.width() - 260, size.height() - 140, 200, 90), tint.lighter(130));
    return image;
}

// A captures folder of the sample's own: a few screenshots, a recording and
// the index with their text and one suggested name.
QString sampleCaptures(const QString& name, bool empty) {
    // The name keeps the folders of different views apart. The old folder goes first, so files
    // left by an earlier run cannot turn up in the shelf.
    const QString folder = Platform::current().paths().home() + QStringLiteral("/gallery-") + name;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    // The empty state gets a folder that exists but holds neither pictures nor an index file.
    if (empty) return folder;
    const struct {
        const char* file;
        QColor tint;
        QStringList lines;
    } shots[] = {
        {"Captura de pantalla 2026-12-17 a las 10.42.11.png",
         QColor(70, 110, 200),
         {QStringLiteral("Factura de luz"), QStringLiteral("Marzo 2026"),
          QStringLiteral("Total: 48,20 €")}},
        {"Panel de ventas.png",
         QColor(60, 160, 120),
         {QStringLiteral("Ventas por región"), QStringLiteral("Norte 41 %  Sur 33 %")}},
        {"Error del servidor.png",
         QColor(200, 80, 70),
         {QStringLiteral("Error 504: tiempo de espera"), QStringLiteral("webhook /pagos")}},
        {"Diseño portada.png", QColor(150, 90, 200), {QStringLiteral("Portada v3")}},
        {"Mapa.png", QColor(220, 160, 60), {QStringLiteral("Ruta a Lisboa")}},
    };
    QJsonObject index;
    for (const auto& shot : shots) {
        const QString path = folder + QLatin1Char('/') + QString::fromUtf8(shot.file);
        sampleShot(shot.tint, shot.lines, QSize(1280, 800)).save(path);
        // The date is read from the file just written, so the save has to come first. Without a
        // date the entry records 0.
        QJsonObject entry{{QStringLiteral("text"), shot.lines.join(QLatin1Char('\n'))},
                          {QStringLiteral("modified"), FileDates::modified(path).value_or(0)}};
        // Of the five pictures, the one whose name starts with "Captura" gets a suggested name;
        // card() looks for that same file.
        if (QString::fromUtf8(shot.file).startsWith(QStringLiteral("Captura")))
            entry.insert(QStringLiteral("name"), QStringLiteral("Factura de luz de marzo"));
        // Entries are keyed by the bare file name, not by the full path.
        index.insert(QString::fromUtf8(shot.file), entry);
    }
    // The suffix alone makes this a recording; the content is plain text, so no frame can be
    // decoded from it.
    QFile movie(folder + QStringLiteral("/Grabación de pantalla.mov"));
    if (movie.open(QIODevice::WriteOnly)) movie.write("not a movie");
    QFile file(folder + QStringLiteral("/.captures-text.json"));
    if (file.open(QIODevice::WriteOnly)) file.write(QJsonDocument(index).toJson());
    return folder;
}

// Runs what the sample's virtual clock has due: the thumbnails come back
// through it.
void drainClockSoon(QObject* owner) {
    // Three passes in real time, because a thumbnail may become ready after an earlier pass. The
    // owner is the timers' context, so none of them fires once it is destroyed.
    for (int ms : {100, 400, 800})
        QTimer::singleShot(ms, owner, [] {
            // On a platform whose loop is not the virtual one the cast gives null and the pass
            // does nothing. Advancing by 0 leaves the virtual time where it is.
            if (auto* loop = dynamic_cast<sim::VirtualMainLoop*>(&Platform::current().loop()))
                loop->advance(0);
        });
}

// The panel's glass around the shelf, owning the sample's controllers.
class ShelfPanel final : public GlassBody {
  public:
    // The order matters: the folder is filled, the variable names it, then the index and the
    // captures are built while it is set. The variable belongs to the whole process, so it is
    // removed again right after, and the next panel sets its own.
    ShelfPanel(const QString& name, bool empty, QSize size) : GlassBody(size) {
        const QString folder = sampleCaptures(name, empty);
        qputenv("ORDIVO_CAPTURES_DIR", folder.toUtf8());
        index_ = std::make_unique<CaptureIndex>(Platform::current(),
                                                CaptureIndex::defaultFile(Platform::current()));
        captures_ = std::make_unique<Captures>(
            Platform::current(), ScreenshotLocation::forThisSystem(), *index_, FileDates::modified);
        qunsetenv("ORDIVO_CAPTURES_DIR");
        drainClockSoon(this);
    }
    Captures& captures() { return *captures_; }
    CaptureIndex& index() { return *index_; }

  private:
    // Declared before captures_, which is constructed with a reference to it: members are
    // destroyed in reverse order, so the index goes last.
    std::unique_ptr<CaptureIndex> index_;
    std::unique_ptr<Captures> captures_;
};

// Writes a landscape picture, a portrait one in a sub-folder and an archive with a long name. The
// folder is not emptied first; a second call overwrites the same three files.
void sampleDownloads() {
    const QString downloads = Platform::current().paths().downloads();
    // mkpath creates the missing parents too, so this also makes the downloads folder itself.
    QDir().mkpath(downloads + QStringLiteral("/Facturas"));
    sampleShot(QColor(60, 120, 200), {QStringLiteral("Billete de tren")}, QSize(900, 600))
        .save(downloads + QStringLiteral("/billete-tren-lisboa.png"));
    sampleShot(QColor(200, 120, 60), {QStringLiteral("Foto")}, QSize(600, 800))
        .save(downloads + QStringLiteral("/Facturas/foto-recibo.jpg"));
    QFile zip(downloads + QStringLiteral("/informe-trimestral-final-v2-revisado.zip"));
    if (zip.open(QIODevice::WriteOnly)) zip.write("PK");
}

// The state serves twice: it names the sample folder and picks the variant. Both "captures" and
// "both" get the filled folder; "empty" gets the bare one.
QWidget* shelf(const QString& state) {
    const bool empty = state == QLatin1String("empty");
    auto* panel = new ShelfPanel(state, empty, QSize(380, 520));
    if (state == QLatin1String("both")) {
        // Disabling the captures and launching the application come before the DryingView is
        // built, so it starts out with both conditions in place.
        panel->captures().disable();
        // The cast is unchecked: this state needs the simulated platform to be the current one.
        auto& platform = static_cast<sim::SimPlatform&>(Platform::current());
        sim::AppSetup pendalmar;
        pendalmar.bundleIdentifier = Captures::kPendalmarBundle;
        pendalmar.name = QStringLiteral("Pendalmar");
        platform.desktop().launch(pendalmar);
    }
    panel->setBody(new DryingView(panel->captures(), panel->index()));
    return panel;
}

// The downloads tab under the shelf's tab control, built here rather than
// through the shared tab setting, which every shelf of the gallery reads.
QWidget* downloads(const QString&) {
    // The files have to exist before the ArrivalsView is constructed below. The panel's own
    // captures folder stays empty, as this view shows none of it.
    sampleDownloads();
    auto* panel = new ShelfPanel(QStringLiteral("downloads"), true, QSize(380, 520));
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* tabs = new GlassSegmented(body);
    tabs->setOptions({{QStringLiteral("captures"), QStringLiteral("Capturas"),
                       QStringLiteral("camera.viewfinder")},
                      {QStringLiteral("downloads"), QStringLiteral("Descargas"),
                       QStringLiteral("arrow.down.circle")}});
    tabs->setSelection(QStringLiteral("downloads"));
    column->addWidget(tabs, 0, Qt::AlignHCenter);
    // The stretch of 1 against the tabs' 0 gives the list the height left under them.
    column->addWidget(new ArrivalsView(body), 1);
    panel->setBody(body);
    return panel;
}

QWidget* card(const QString& state) {
    auto* panel = new ShelfPanel(QStringLiteral("card"), false, QSize(220, 140));
    // The screenshot with a suggested name, for the chip.
    QString shot = panel->captures().files().value(0);
    // If no path matches, the first file stays; with no files at all, value(0) gives an empty
    // string.
    for (const QString& file : panel->captures().files())
        if (file.contains(QStringLiteral("/Captura"))) shot = file;
    auto* thumb = new CaptureThumb(shot, panel->captures(), panel->index());
    // "narrow": the width of a tile in a shelf of the usual panel width.
    thumb->setFixedSize(state == QLatin1String("narrow") ? 122 : 196, CaptureThumb::pictureHeight);
    panel->setBody(thumb);
    // Runs once the event loop turns, after this function has returned the panel, and in both
    // states. The thumb is the timer's context, so the call is dropped if the thumb is destroyed
    // before.
    QTimer::singleShot(0, thumb, [thumb] { thumb->setHovered(true); });
    return panel;
}

}  // namespace

// Each entry gives a name, a description, its states and the builder. The state strings must match
// those the builders compare: a misspelt one gives the default variant without an error. "hovered"
// and "recent" are compared nowhere and stand for the default.
std::vector<View> shelfViews() {
    return {
        {QStringLiteral("shelf"),
         QStringLiteral("The captures shelf: captures with their pictures, the empty state"),
         {QStringLiteral("captures"), QStringLiteral("empty")},
         shelf},
        {QStringLiteral("shelf-notices"),
         QStringLiteral("The shelf with the Pendalmar and takeover notices; it starts Pendalmar "
                        "on the sample desktop, so render it on its own"),
         {QStringLiteral("both")},
         shelf},
        {QStringLiteral("shelf-downloads"),
         QStringLiteral("The shelf's downloads tab: pictures, a long name cut in the middle, a "
                        "sub-folder label"),
         {QStringLiteral("recent")},
         downloads},
        {QStringLiteral("capture-card"),
         QStringLiteral("One capture of the shelf under the pointer: its toolbar and the "
                        "suggested-name chip, on a wide and on a narrow tile"),
         {QStringLiteral("hovered"), QStringLiteral("narrow")},
         card},
    };
}

}  // namespace ordivo::gallery
