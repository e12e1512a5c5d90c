// ordivo-gallery: renders the shared views and panels to PNG files, in each
// of their states, over a desktop backdrop. See README.md.
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QRadialGradient>
#include <QScreen>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

#include "app/panels/floating_panel.h"
#include "bar_views.h"
#include "bubble_views.h"
#include "capture_tool_views.h"
#include "companion_views.h"
#include "editor_controls.h"
#include "editor_views.h"
#include "entry_views.h"
#include "fan_views.h"
#include "finding_views.h"
#include "focus_views.h"
#include "lumbra_views.h"
#include "menu_views.h"
#include "notes_views.h"
#include "onboarding_views.h"
#include "panel_sample.h"
#include "platform/sim/sim_platform.h"
#include "pointer_views.h"
#include "settings_system_views.h"
#include "settings_views.h"
#include "settings_workspace_views.h"
#include "shelf_views.h"
#include "strip_views.h"
#include "style/look.h"
#include "style/theme.h"
#include "update_views.h"
#include "views.h"

using namespace ordivo;

namespace {

// A dusk-coloured desktop with soft lights, so translucent glass has
// something to show through it.
void paintWallpaper(QPainter& p, const QRectF& r) {
    // The sky is opaque and goes down first; the lights are translucent and blend over it.
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(28, 36, 64));
    sky.setColorAt(0.55, QColor(46, 32, 72));
    sky.setColorAt(1, QColor(18, 22, 38));
    p.fillRect(r, sky);
    const struct {
        double x, y, radius;
        QColor color;
    } lights[] = {{0.15, 0.2, 0.6, QColor(40, 140, 220, 120)},
                  {0.85, 0.9, 0.7, QColor(220, 80, 160, 90)},
                  {0.7, 0.1, 0.4, QColor(250, 190, 90, 60)}};
    // Positions are fractions of the rectangle and radii fractions of its longer side, so the
    // lights keep their places at any size. On a 400 by 300 backdrop the first light is centred at
    // (60, 60) with a radius of 240.
    for (const auto& light : lights) {
        const QPointF centre(r.left() + light.x * r.width(), r.top() + light.y * r.height());
        QRadialGradient g(centre, light.radius * std::max(r.width(), r.height()));
        g.setColorAt(0, light.color);
        g.setColorAt(1, Qt::transparent);
        p.fillRect(r, g);
    }
}

// Centres a view on the wallpaper. The layout makes the content a child of the stage, so deleting
// the stage deletes the view too. The margins, 32 at the sides and 28 above and below, match the
// room that take() leaves around a panel.
class Stage : public QWidget {
  public:
    explicit Stage(QWidget* content) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(32, 28, 32, 28);
        layout->addWidget(content, 0, Qt::AlignCenter);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        paintWallpaper(p, QRectF(rect()));
    }
};

// One picture to take. stage() fills either `stage` or `panel` and leaves the other null. The
// pointers are plain because shots are copied into vectors; main() deletes the widgets once the
// pictures are written.
struct Shot {
    QString view;
    QString state;
    QWidget* stage = nullptr;        // a view on its backdrop
    FloatingPanel* panel = nullptr;  // or a panel, laid over a backdrop when taken
};

// Turns a shot into an image with its backdrop. A stage paints its own wallpaper, so grabbing it
// is enough; a panel has none and is laid over one here.
QImage take(const Shot& shot) {
    if (shot.stage) return shot.stage->grab().toImage();
    const QPixmap panel = shot.panel->grab();
    const qreal dpr = panel.devicePixelRatio();
    // A pixmap's size counts device pixels, so it is divided by the ratio before the logical
    // margins are added. At ratio 2, a 600 by 100 grab is 300 by 50 logical, the backdrop 364 by
    // 106, and the image 728 by 212 pixels.
    const QSize logical = (QSizeF(panel.size()) / dpr).toSize() + QSize(64, 56);
    QImage image(logical * dpr, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that the wallpaper and the panel are drawn in logical
    // coordinates.
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    paintWallpaper(p, QRectF(QPointF(0, 0), QSizeF(logical)));
    p.drawPixmap(QPointF(32, 28), panel);
    return image;
}

// Waits inside a nested event loop, so timers, animations and repaints go on meanwhile; a plain
// sleep would freeze them.
void settle(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The name is made of view and state alone, so each pair has to be unique in the catalogue: a
// repeated pair would overwrite the earlier picture.
QString fileName(const Shot& shot) {
    return QStringLiteral("%1-%2.png").arg(shot.view, shot.state);
}

// One picture of everything: each view's states in a row under its name.
void writeIndex(const QString& dir, const std::vector<Shot>& shots,
                const std::vector<QImage>& images, const QString& title) {
    // Measures are logical pixels. The sheet has a fixed width and grows downwards. `shots` and
    // `images` run in parallel: images[i] is the picture of shots[i].
    const int width = 1500, gap = 16, labelH = 22, headerH = 34;
    // The first picture's ratio serves for all of them and for the sheet; with no pictures it
    // falls back to 1.
    qreal dpr = images.empty() ? 1 : images.front().devicePixelRatio();
    // Lay out first, paint second.
    struct Placed {
        size_t index;
        QPointF at;
        QSizeF size;
    };
    std::vector<Placed> placed;
    std::vector<std::pair<QString, qreal>> headers;
    qreal y = 56, x = gap, rowH = 0;
    QString current;
    for (size_t i = 0; i < shots.size(); ++i) {
        QSizeF size = QSizeF(images[i].size()) / dpr;
        // A picture wider than the 1468 pixels between the side gaps is shrunk to fit; 10000 is a
        // height bound loose enough to let the width decide. One of 2936 by 600 becomes 1468 by
        // 300.
        if (size.width() > width - 2 * gap) size.scale(width - 2 * gap, 10000, Qt::KeepAspectRatio);
        // A header starts whenever the name differs from the previous shot's, so the shots of one
        // view must be adjacent. The first header sits at 56, under the title, with its pictures
        // at 90; later ones first move past the row above and a gap.
        if (shots[i].view != current) {
            y += rowH + (current.isEmpty() ? 0 : gap);
            headers.emplace_back(shots[i].view, y);
            y += headerH;
            x = gap;
            rowH = 0;
            // Wraps when the picture would cross the right gap. With pictures 700 wide, the first
            // sits at 16 and the second at 732, ending at 1432; the third would start at 1448 and
            // goes to a new row.
            current = shots[i].view;
        } else if (x + size.width() > width - gap) {
            y += rowH + gap;
            x = gap;
            rowH = 0;
        }
        placed.push_back({i, QPointF(x, y), size});
        x += size.width() + gap;
        // The tallest picture sets the row's height, with room for the state label under it.
        rowH = std::max(rowH, size.height() + labelH);
    }
    // `y` is still the top of the last row, so that row's height is added here.
    const qreal height = y + rowH + gap;
    QImage sheet((QSizeF(width, height) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    sheet.setDevicePixelRatio(dpr);
    sheet.fill(QColor(14, 16, 22));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setPen(Theme::Ink::primary());
    p.setFont(Theme::font(18, QFont::Bold));
    p.drawText(QRectF(gap, 12, width, 30), Qt::AlignLeft | Qt::AlignVCenter, title);
    for (const auto& [name, top] : headers) {
        p.setPen(Theme::Ink::primary());
        p.setFont(Theme::font(14, QFont::DemiBold));
        p.drawText(QRectF(gap, top, width, headerH - 6), Qt::AlignLeft | Qt::AlignBottom, name);
    }
    for (const Placed& item : placed) {
        // Drawing into the laid-out rectangle also does the scaling for pictures that were shrunk.
        p.drawImage(QRectF(item.at, item.size), images[item.index]);
        p.setPen(Theme::Ink::secondary());
        p.setFont(Theme::font(11, QFont::Medium));
        p.drawText(QRectF(item.at.x(), item.at.y() + item.size.height() + 2, item.size.width(),
                          labelH - 4),
                   Qt::AlignLeft | Qt::AlignVCenter, shots[item.index].state);
    }
    // The painter is closed before saving, so that the sheet is complete when it is encoded.
    p.end();
    sheet.save(dir + QStringLiteral("/index.png"));
}

// Runs this same program again with ORDIVO_OPAQUE_GLASS set, writing into an "opaque" folder
// inside `out`, and returns the child's exit code.
int runOpaqueCopy(const QStringList& arguments, const QString& out) {
    QProcess child;
    // Starts from this process's environment, which includes the Qt platform and scale that main()
    // may have set, so both sets of pictures share them.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ORDIVO_OPAQUE_GLASS"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    // Drops the program name and keeps the user's other arguments. The parser takes the last value
    // of a repeated option, so the appended --out wins: "--out pics" ends up as "pics/opaque".
    // Without --no-opaque the child could start a copy of its own.
    QStringList args = arguments.mid(1);
    args << QStringLiteral("--out") << out + QStringLiteral("/opaque")
         << QStringLiteral("--no-opaque");
    child.start(arguments.front(), args);
    // -1 removes the default time limit of 30 seconds, which a full gallery could exceed.
    child.waitForFinished(-1);
    return child.exitCode();
}

// "out" and "compositor" have defaults, so main() reads their values directly. "accent" and
// "glass" have none, and main() checks that they were given before changing the look.
void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(
        QStringLiteral("Renders Ordivo's views and panels to PNG files."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("views"),
                                 QStringLiteral("Views to render (all when none)."));
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures."),
                      QStringLiteral("dir"), QStringLiteral("gallery")});
    parser.addOption(
        {QStringLiteral("accent"), QStringLiteral("Accent palette id."), QStringLiteral("id")});
    parser.addOption(
        {QStringLiteral("glass"), QStringLiteral("Glass opacity."), QStringLiteral("value")});
    parser.addOption({QStringLiteral("compositor"),
                      QStringLiteral("Whether a compositing manager blends translucent windows: "
                                     "yes (the default), no, or system (ask the window system)."),
                      QStringLiteral("answer"), QStringLiteral("yes")});
    parser.addOption({QStringLiteral("list"), QStringLiteral("List the views and their states.")});
    parser.addOption(
        {QStringLiteral("no-opaque"), QStringLiteral("Skip the copy with opaque glass.")});
}

// Gathers the views in the order in which they are listed, rendered and laid out in the index.
// Each list is a temporary that lives for its whole loop, so its views can be moved out.
std::vector<gallery::View> catalogue() {
    std::vector<gallery::View> all = gallery::views();
    for (gallery::View& view : gallery::entryViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::editorControlViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::editorViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::findingViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::menuViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::updateViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::focusViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::stripViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::onboardingViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::barViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::notesViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::companionViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::captureToolViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::shelfViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::lumbraViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::settingsSystemViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::settingsViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::settingsWorkspaceViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::bubbleViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::pointerViews()) all.push_back(std::move(view));
    for (gallery::View& view : gallery::fanViews()) all.push_back(std::move(view));
    // The null maker tells stage() to build a FloatingPanel with makePanelSample() instead of
    // putting a widget on a Stage.
    all.push_back(
        {QStringLiteral("floating-panel"),
         QStringLiteral("FloatingPanel hosting a bar of shared controls"),
         {QStringLiteral("windows"), QStringLiteral("grid"), QStringLiteral("grid-hovered")},
         nullptr});
    return all;
}

// Every wanted view in every state, shown and left to settle.
std::vector<Shot> stage(const std::vector<gallery::View>& views, const QStringList& wanted) {
    // Names in `wanted` must match a view's name exactly, case included; an empty list means every
    // view. All the widgets are shown before the single wait below, so the wait is paid once and
    // not per picture, and they are all alive together.
    std::vector<Shot> shots;
    for (const auto& view : views) {
        if (!wanted.isEmpty() && !wanted.contains(view.name)) continue;
        for (const QString& state : view.states) {
            Shot shot{view.name, state};
            if (view.make) {
                shot.stage = new Stage(view.make(state));
                shot.stage->show();
            } else {
                shot.panel = gallery::makePanelSample(state);
                shot.panel->orderFrontRegardless();
            }
            shots.push_back(shot);
        }
    }
    // Longer than the slowest animation, so every picture shows the settled state.
    settle(1100);
    return shots;
}

// Saves each picture and keeps it in memory for the index, in the order of `shots`. The folder
// must already exist; main() creates it.
void writeShots(const QString& dir, const std::vector<Shot>& shots) {
    std::vector<QImage> images;
    for (const Shot& shot : shots) {
        images.push_back(take(shot));
        images.back().save(dir + QLatin1Char('/') + fileName(shot));
    }
    // The last placeholder stays empty when windows are composited, so the title mentions the
    // compositor just when there is none.
    const QString title = QStringLiteral("Ordivo gallery · accent %1 · glass %2 · %3%4")
                              .arg(Look::shared().accentID())
                              .arg(Look::shared().glass())
                              .arg(Theme::opaqueGlass() ? QStringLiteral("opaque glass")
                                                        : QStringLiteral("translucent glass"))
                              .arg(Platform::current().compositor().composited()
                                       ? QString()
                                       : QStringLiteral(" · no compositing manager"));
    writeIndex(dir, shots, images, title);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Qt reads both variables while QApplication is constructed, so they are set before it. A
    // value already in the environment wins; otherwise the run needs no display and draws at twice
    // the logical size.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    QCommandLineParser parser;
    addOptions(parser);
    // Ends the program by itself for --help or an unknown option.
    parser.process(app);

    sim::SimPlatform platform;  // a private home: the user's settings stay untouched
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Panels are placed against the platform's first display: the one
        // they are shown on, for a gallery run on a real display.
        sim::ScreenSetup setup;
        // The origin is zero wherever the real screen lies among its neighbours; its size alone is
        // taken over.
        setup.frame = Rect(0, 0, screen->geometry().width(), screen->geometry().height());
        platform.desktop().addScreen(setup);
    }
    // The look and the compositor answer are settled before stage() builds the widgets, so the
    // first paint already uses them.
    if (parser.isSet(QStringLiteral("accent")))
        Look::shared().setAccentID(parser.value(QStringLiteral("accent")));
    if (parser.isSet(QStringLiteral("glass")))
        Look::shared().setGlass(parser.value(QStringLiteral("glass")).toDouble());
    // "system" asks the real window system, "no" means not composited, and any other value counts
    // as yes.
    const QString compositor = parser.value(QStringLiteral("compositor"));
    platform.compositing().setComposited(compositor == QLatin1String("system")
                                             ? makeSystemCompositor()->composited()
                                             : compositor != QLatin1String("no"));

    const std::vector<gallery::View> views = catalogue();
    QTextStream out(stdout);
    // Listing returns before the output folder is created and before stage() runs.
    if (parser.isSet(QStringLiteral("list"))) {
        for (const auto& view : views) {
            out << view.name << "  (" << view.states.join(QStringLiteral(", ")) << ")  "
                << view.description << "\n";
        }
        return 0;
    }
    const QString dir = parser.value(QStringLiteral("out"));
    QDir().mkpath(dir);
    const std::vector<Shot> shots = stage(views, parser.positionalArguments());
    writeShots(dir, shots);
    out << "ordivo-gallery: " << shots.size() << " pictures in " << QDir(dir).absolutePath()
        << "\n";
    // The child below writes to the same output, so this line is pushed out first to keep the
    // messages in order.
    out.flush();
    // Deleted here, while the application and the simulated platform still exist. Each shot has
    // one null pointer, and deleting null does nothing.
    for (const Shot& shot : shots) {
        delete shot.stage;
        delete shot.panel;
    }
    // A run that already has opaque glass, or was told --no-opaque, stops at one set of pictures.
    if (!parser.isSet(QStringLiteral("no-opaque")) && !Theme::opaqueGlass()) {
        return runOpaqueCopy(QCoreApplication::arguments(), dir);
    }
    return 0;
}
