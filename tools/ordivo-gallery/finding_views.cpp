#include "finding_views.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "finding/palette_view.h"
#include "finding/window_grid.h"
#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

struct SampleApp {
    const char* name;
    const char* path;
    const char* symbol;
    QColor top, bottom;
};

const SampleApp apps[] = {
    {"Safari", "/usr/share/applications/safari.desktop", "safari", QColor(70, 160, 255),
     QColor(20, 80, 200)},
    {"Terminal", "/usr/share/applications/terminal.desktop", "apple.terminal.fill",
     QColor(70, 74, 82), QColor(24, 26, 30)},
    {"Editor", "/usr/share/applications/editor.desktop", "square.and.pencil", QColor(255, 190, 80),
     QColor(230, 110, 40)},
    {"Música", "/usr/share/applications/musica.desktop", "waveform", QColor(255, 100, 130),
     QColor(200, 40, 90)},
};

QString pathOf(const char* name) {
    for (const SampleApp& app : apps) {
        if (QString::fromUtf8(app.name) == QString::fromUtf8(name)) {
            return QString::fromUtf8(app.path);
        }
    }
    return QString();
}

// An application icon: a rounded square in the application's colours with its symbol.
QIcon drawnIcon(const SampleApp& app) {
    QIcon icon;
    for (const int side : {32, 64, 128}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF square =
            QRectF(0, 0, side, side).adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
        QLinearGradient fill(square.topLeft(), square.bottomLeft());
        fill.setColorAt(0, app.top);
        fill.setColorAt(1, app.bottom);
        p.fillPath(continuousRoundedRect(square, side * 0.22), fill);
        Symbols::paint(p, square, QString::fromUtf8(app.symbol), side * 0.42, Qt::white);
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

// The sample applications, installed once on the gallery's simulated desktop
// so that their paths have icons.
void installApps() {
    static bool installed = false;
    auto* platform = dynamic_cast<sim::SimPlatform*>(&Platform::current());
    if (installed || !platform) return;
    installed = true;
    for (const SampleApp& app : apps) {
        sim::InstalledApp entry;
        entry.app.bundleIdentifier = QStringLiteral("org.example.") + QString::fromUtf8(app.name);
        entry.app.name = QString::fromUtf8(app.name);
        entry.app.bundleLocation = QString::fromUtf8(app.path);
        entry.icon = drawnIcon(app);
        platform->desktop().install(entry);
    }
}

// A key pressed in a search field, as the user would.
void pressKey(QWidget* field, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(field, &press);
}

PaletteAction command(const char* title, const char* symbol) {
    PaletteAction action;
    action.title = QString::fromUtf8(title);
    action.symbol = QString::fromUtf8(symbol);
    return action;
}

PaletteAction withApp(const char* title, const char* subtitle, const char* app,
                      const char* symbol) {
    PaletteAction action = command(title, symbol);
    action.subtitle = QString::fromUtf8(subtitle);
    action.appPath = pathOf(app);
    return action;
}

PaletteViewModel::Input paletteInput() {
    PaletteViewModel::Input input;
    input.context = QStringLiteral("Casilla 2 · Pantalla integrada");
    input.actions = {
        command("Convertir este monitor en cinta", "rectangle.split.3x1"),
        command("Abrir terminal a la derecha", "apple.terminal.fill"),
        command("Abrir notas a la derecha", "note.text"),
        command("Cambiar a «Diseño»  ⌃⌥2", "rectangle.stack"),
        command("Nuevo espacio desde «Principal»", "plus.rectangle.on.rectangle"),
        command("Acomodar ventanas", "macwindow.on.rectangle"),
        command("Diseñar el grid", "square.split.2x2"),
        command("Ver la guía de inicio", "sparkles"),
    };
    input.windows = {
        withApp("Descargas", "Safari · Pantalla integrada", "Safari", "macwindow"),
        withApp("notas-de-la-reunión-del-martes.md — Ordivo", "Editor · Monitor lateral", "Editor",
                "macwindow"),
        withApp("~/proyectos/ordivo", "Terminal · Pantalla integrada · escritorio 2", "Terminal",
                "macwindow"),
    };
    for (const SampleApp& app : apps) {
        input.apps.append(withApp(app.name, "Abrir app", app.name, "app"));
    }
    return input;
}

QWidget* palette(const QString& state) {
    installApps();
    auto* view = new PaletteView(paletteInput());
    view->setFixedSize(view->sizeHint());
    if (state == QLatin1String("search")) {
        view->searchField()->setText(QStringLiteral("safari"));
    } else if (state == QLatin1String("no-match")) {
        view->searchField()->setText(QStringLiteral("x"));
    } else if (state == QLatin1String("moved")) {
        for (int i = 0; i < 2; ++i) pressKey(view->searchField(), Qt::Key_Down);
    }
    return view;
}

// A window picture as the catalog would take it, at twice the points.
QImage windowPicture(int kind) {
    const QSize pixels(520, 340);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor backs[] = {QColor(246, 247, 250), QColor(22, 24, 30), QColor(36, 40, 52)};
    const QColor inks[] = {QColor(60, 70, 90), QColor(120, 230, 140), QColor(200, 205, 220)};
    image.fill(backs[kind]);
    p.fillRect(QRectF(0, 0, pixels.width(), 40),
               kind == 0 ? QColor(226, 229, 236) : backs[kind].lighter(140));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(24 + i * 22, 20), 7, 7);
    }
    if (kind == 0) p.fillRect(QRectF(0, 40, 120, pixels.height() - 40), QColor(232, 235, 241));
    const qreal left = kind == 0 ? 140 : 24;
    for (int line = 0; line < 11; ++line) {
        const qreal width = (pixels.width() - left - 30) * (0.35 + 0.6 * ((line * 37) % 11) / 10.0);
        p.fillRect(QRectF(left, 62 + line * 24, width, 10), Theme::withOpacity(inks[kind], 0.7));
    }
    return image;
}

WindowIndex::Item window(std::uint32_t id, const char* title, const char* app, const char* place) {
    WindowIndex::Item item;
    item.id = id;
    item.title = QString::fromUtf8(title);
    item.appName = QString::fromUtf8(app);
    item.place = QString::fromUtf8(place);
    const QString path = pathOf(app);
    if (!path.isEmpty()) item.appPath = path;
    return item;
}

// The grid as the window-grid companion shows it: on its panel's glass.
class GridPanel : public QWidget {
  public:
    explicit GridPanel(WindowGrid* grid) {
        Look::shared().watch(this);
        setFixedSize(640, 470);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(margin + 14, margin + 14, margin + 14, margin + 14);
        layout->addWidget(grid);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgGlass{Shape::roundedRect(20), Look::shared().palette().accent, true}.paint(
            p, QRectF(rect()).adjusted(margin, margin, -margin, -margin));
    }

  private:
    static constexpr int margin = 18;
};

QWidget* windowGrid(const QString& state) {
    installApps();
    auto* grid = new WindowGrid({170, {}});
    if (state != QLatin1String("searching")) {
        grid->setWindows(
            {window(11, "Descargas", "Safari", "Pantalla integrada"),
             window(12, "~/proyectos/ordivo", "Terminal", "Pantalla integrada · escritorio 2"),
             window(13, "notas-de-la-reunión-del-martes.md", "Editor", "Monitor lateral"),
             window(14, "Lista de reproducción", "Música", ""),
             window(15, "Documentación de Qt", "Safari", "Monitor lateral · escritorio 2"),
             window(16, "Informe trimestral", "Visor", "Monitor lateral")},
            {{11, windowPicture(0)}, {12, windowPicture(1)}, {13, windowPicture(2)}});
    }
    auto* panel = new GridPanel(grid);
    if (state == QLatin1String("cards")) {
        pressKey(grid->searchField(), Qt::Key_Down);
    } else if (state == QLatin1String("no-match")) {
        grid->searchField()->setText(QStringLiteral("x"));
    }
    return panel;
}

}  // namespace

std::vector<View> findingViews() {
    return {
        {QStringLiteral("palette"),
         QStringLiteral("The palette: commands, windows and applications, filtered as one types"),
         {QStringLiteral("commands"), QStringLiteral("moved"), QStringLiteral("search"),
          QStringLiteral("no-match")},
         palette},
        {QStringLiteral("window-grid"),
         QStringLiteral("The window grid on a companion panel: pictures, icons, one card "
                        "selected; no match; no windows yet"),
         {QStringLiteral("cards"), QStringLiteral("no-match"), QStringLiteral("searching")},
         windowGrid},
    };
}

}  // namespace ordivo::gallery
