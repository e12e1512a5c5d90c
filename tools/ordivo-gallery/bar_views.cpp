/*
 * Builds sample widgets of three bars, each shown over a painted window top. barViews() lists them
 * with their states, and each entry points to the function that turns a state name into a widget.
 * Those functions first call installApps(), which puts the sample applications into the simulated
 * desktop, then fill in fixed content and hand the bar to a WindowTop. State names are plain
 * strings compared in the functions, so a name changed in the list has to be changed there too; an
 * unknown one quietly falls into a default case.
 */
#include "bar_views.h"

#include <QPainter>

#include "companions/strip_bar_view.h"
#include "companions/tab_bar_views.h"
#include "companions/terminal_header.h"
#include "platform/platform.h"
#include "platform/sim/sim_platform.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

constexpr int kWidth = 640;

struct SampleApp {
    const char* bundle;
    const char* name;
    QColor from, to;
    const char* symbol;
};

// The samples refer to these by position through bundle(), so changing the order puts the titles
// below on other applications.
const SampleApp kApps[] = {
    {"org.example.Navegador", "Navegador", QColor(64, 156, 255), QColor(24, 84, 210), "safari"},
    {"org.example.Editor", "Editor", QColor(160, 110, 255), QColor(90, 50, 200), "note.text"},
    {"org.example.Terminal", "Terminal", QColor(70, 76, 92), QColor(30, 33, 42),
     "apple.terminal.fill"},
    {"org.example.Correo", "Correo", QColor(80, 200, 170), QColor(20, 130, 110),
     "tray.and.arrow.down"},
};

QIcon appIcon(const SampleApp& app) {
    QImage image(QSize(64, 64), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A margin of 4 pixels on each side leaves a tile of 56 in the 64-pixel image.
    const QRectF r(4, 4, 56, 56);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, app.from);
    fill.setColorAt(1, app.to);
    p.fillPath(continuousRoundedRect(r, 14), fill);
    Symbols::paint(p, r, QString::fromLatin1(app.symbol), 30, QColor(255, 255, 255, 235));
    // Painting has to be over before the image is converted to a pixmap.
    p.end();
    return QIcon(QPixmap::fromImage(image));
}

// The gallery's applications, installed once into its simulated desktop so
// that the bars find their icons and names.
void installApps() {
    static bool done = false;
    if (done) return;
    // Set before the platform is looked at, so a first call on a platform that is not simulated
    // also settles the matter for the rest of the run.
    done = true;
    // Gives null when the current platform is not the simulated one, and then nothing is
    // installed.
    auto* sim = dynamic_cast<sim::SimPlatform*>(&Platform::current());
    if (!sim) return;
    for (const SampleApp& app : kApps) {
        sim::InstalledApp installed;
        installed.app.bundleIdentifier = QString::fromLatin1(app.bundle);
        installed.app.name = QString::fromLatin1(app.name);
        installed.app.bundleLocation =
            QStringLiteral("/Applications/%1.app").arg(QString::fromLatin1(app.name));
        installed.icon = appIcon(app);
        sim->desktop().install(installed);
    }
}

// Takes a position in kApps, so 0 to 3; the value is not checked.
QString bundle(int i) {
    return QString::fromLatin1(kApps[i].bundle);
}

// The top of a window under a bar, so the bar is seen where it stands: the
// window starts below the collapsed band and an expanded bar overlaps it.
class WindowTop : public QWidget {
  public:
    // `barHeight` is how tall the bar is and `windowTop` where the window starts. With 40 and 16
    // the bar covers the top 24 pixels of the window; with equal values it ends exactly where the
    // window begins.
    WindowTop(QWidget* bar, int barHeight, int windowTop) : windowTop_(windowTop) {
        setFixedSize(kWidth, windowTop + 120);
        // The stage becomes the bar's parent and so deletes it along with itself. Callers keep no
        // ownership of the bar they pass in.
        bar->setParent(this);
        bar->setGeometry(0, 0, kWidth, barHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The shape runs 20 pixels past the lower edge of the widget, which puts its bottom
        // corners, of radius 10, out of sight: the window looks cut off rather than ended.
        const QRectF window(0, windowTop_, width(), height() - windowTop_ + 20);
        const QPainterPath shape = continuousRoundedRect(window, 10);
        p.fillPath(shape, QColor(30, 32, 40, 235));
        p.fillRect(QRectF(window.left(), window.top() + 28, window.width(), 1), Theme::white(0.06));
        p.setPen(Qt::NoPen);
        const QColor dots[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(dots[i]);
            p.drawEllipse(QPointF(window.left() + 16 + i * 18, window.top() + 14), 5.5, 5.5);
        }
        p.setBrush(Theme::white(0.08));
        for (int line = 0; line < 4; ++line) {
            // The lines alternate between long and short: at a width of 640 they measure 472 and
            // 312 pixels.
            const double w = (line % 2 ? 0.55 : 0.8) * window.width();
            p.drawRoundedRect(QRectF(window.left() + 20, window.top() + 44 + line * 18, w - 40, 8),
                              4, 4);
        }
    }

  private:
    int windowTop_;
};

QWidget* tabBar(const QString& state) {
    installApps();
    TabsContent content;
    // The third tab has no title, and its application is the one at position 3, so the terminal at
    // 2 does not appear here.
    content.tabs = {{0, bundle(0), QStringLiteral("Documentación de Qt — QWidget")},
                    {1, bundle(1), QStringLiteral("tab_bar_views.cpp")},
                    {2, bundle(3), QString()}};
    content.active = 1;
    // Any state but "collapsed" expands the bar, which is how "expanded-hovered" gets an expanded
    // one too.
    content.expanded = state != QLatin1String("collapsed");
    auto* view = new CompactTabsView(content);
    // Collapsed, the bar exactly fills the 16 pixels above the window.
    const int height = content.expanded ? 40 : 16;
    auto* stage = new WindowTop(view, height, 16);
    if (state == QLatin1String("expanded-hovered")) {
        view->resize(kWidth, height);
        hover(view->pills()->pillWidgets()[0]);
    }
    return stage;
}

QWidget* stripBar(const QString& state) {
    installApps();
    StripContent content;
    // The numbers skip 3, so an item's number is not always its place in the list: the last one is
    // number 4 at position 3. The fractions add up to about 1.83, more than one full width.
    content.items = {{0, bundle(0), QStringLiteral("Bandeja de entrada"), 1.0 / 3},
                     {1, bundle(1), QStringLiteral("notas.md"), 0.5},
                     {2, bundle(2), QStringLiteral("~/proyectos/ordivo"), 2.0 / 3},
                     {4, bundle(3), QString(), 1.0 / 3}};
    content.visible = {1, 2};
    content.focused = 1;
    // The other way round from tabBar(): only the exact name "expanded" expands, and anything else
    // stays collapsed.
    content.expanded = state == QLatin1String("expanded");
    const int height = content.expanded ? 66 : 16;
    return new WindowTop(new StripBarView(content), height, 16);
}

QWidget* terminalHeader(const QString& state) {
    installApps();
    // Stays empty for "no-folder", which neither comparison below matches.
    QString folder;
    if (state == QLatin1String("folder")) folder = QStringLiteral("ordivo");
    if (state == QLatin1String("long-folder"))
        folder = QStringLiteral("un-proyecto-con-un-nombre-larguísimo-que-no-cabe-en-la-barra");
    TerminalHeaderActions actions;
    actions.session = QStringLiteral("ordivo-3f2a9c1b");
    QWidget* stage;
    if (state == QLatin1String("long-folder")) {
        auto* header = new TerminalHeader(folder, actions);
        auto* narrow = new WindowTop(header, 34, 34);
        // WindowTop has given both itself and the bar the full 640 pixels, so each has to be
        // narrowed here. The painted window follows, since it is drawn from the current width.
        narrow->setFixedWidth(300);
        header->setGeometry(0, 0, 300, 34);
        stage = narrow;
    } else {
        stage = new WindowTop(new TerminalHeader(folder, actions), 34, 34);
    }
    return stage;
}

}  // namespace

// Each entry holds a name, a description, the states and the function that builds them. The
// function receives one of the listed states.
std::vector<View> barViews() {
    return {
        {QStringLiteral("tab-bar"),
         QStringLiteral("The bar over a slot that stacks windows"),
         {QStringLiteral("collapsed"), QStringLiteral("expanded"),
          QStringLiteral("expanded-hovered")},
         tabBar},
        {QStringLiteral("strip-bar"),
         QStringLiteral("The bar over a strip: minimap and controls"),
         {QStringLiteral("collapsed"), QStringLiteral("expanded")},
         stripBar},
        {QStringLiteral("terminal-header"),
         QStringLiteral("The bar over a terminal companion"),
         {QStringLiteral("folder"), QStringLiteral("no-folder"), QStringLiteral("long-folder")},
         terminalHeader},
    };
}

}  // namespace ordivo::gallery
