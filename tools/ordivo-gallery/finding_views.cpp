#include "finding_views.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "editor_views.h"
#include "finding/palette_view.h"
#include "finding/window_grid.h"
#include "platform/sim/sim_platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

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
    action.appPath = sampleAppLocation(QString::fromUtf8(app));
    return action;
}

PaletteViewModel::Input paletteInput() {
    PaletteViewModel::Input input;
    input.context = QStringLiteral("Casilla 2 · Pantalla integrada");
    input.actions = {
        command("Convertir este monitor en cinta", "rectangle.split.3x1"),
        command("Abrir terminal a la derecha", "apple.terminal.fill"),
        command("Abrir notas a la derecha", "note.text"),
        command("Cambiar a «Diseño»  Ctrl+Alt+2", "rectangle.stack"),
        command("Nuevo espacio desde «Principal»", "plus.rectangle.on.rectangle"),
        command("Acomodar ventanas", "macwindow.on.rectangle"),
        command("Diseñar el grid", "square.split.2x2"),
        command("Ver la guía de inicio", "sparkles"),
    };
    input.windows = {
        withApp("Descargas", "Navegador · Pantalla integrada", "Navegador", "macwindow"),
        withApp("notas-de-la-reunión-del-martes.md — Ordivo", "Editor · Monitor lateral", "Editor",
                "macwindow"),
        withApp("~/proyectos/ordivo", "Terminal · Pantalla integrada · escritorio 2", "Terminal",
                "macwindow"),
    };
    for (const char* app : {"Navegador", "Correo", "Editor", "Música", "Terminal"}) {
        input.apps.append(withApp(app, "Abrir app", app, "app"));
    }
    return input;
}

QWidget* palette(const QString& state) {
    installSampleApps();
    auto* view = new PaletteView(paletteInput());
    view->setFixedSize(view->sizeHint());
    if (state == QLatin1String("search")) {
        view->searchField()->setText(QStringLiteral("navegador"));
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
    if (QString::fromUtf8(app) != QLatin1String("Visor")) {
        item.appPath = sampleAppLocation(QString::fromUtf8(app));
    }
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

// Without the screen-recording permission from the grid's creation until
// every picture has been shown: the grid asks when it is shown.
void withoutCapturePermission() {
    auto* sim = dynamic_cast<sim::SimPlatform*>(&Platform::current());
    if (!sim) return;
    sim->desktop().capturePermission = false;
    QTimer::singleShot(0, [sim] { sim->desktop().capturePermission = true; });
}

QWidget* windowGrid(const QString& state) {
    installSampleApps();
    const bool permitted = state != QLatin1String("no-permission");
    if (!permitted) withoutCapturePermission();
    auto* grid = new WindowGrid({170, {}});
    QHash<std::uint32_t, QImage> pictures;
    if (permitted) {
        pictures = {{11, windowPicture(0)}, {12, windowPicture(1)}, {13, windowPicture(2)}};
    }
    if (state != QLatin1String("searching")) {
        grid->setWindows(
            {window(11, "Descargas", "Navegador", "Pantalla integrada"),
             window(12, "~/proyectos/ordivo", "Terminal", "Pantalla integrada · escritorio 2"),
             window(13, "notas-de-la-reunión-del-martes.md", "Editor", "Monitor lateral"),
             window(14, "Lista de reproducción", "Música", ""),
             window(15, "Documentación de Qt", "Navegador", "Monitor lateral · escritorio 2"),
             window(16, "Informe trimestral", "Visor", "Monitor lateral")},
            pictures);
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
                        "selected; no match; no windows yet; no permission to take pictures"),
         {QStringLiteral("cards"), QStringLiteral("no-match"), QStringLiteral("searching"),
          QStringLiteral("no-permission")},
         windowGrid},
    };
}

}  // namespace ordivo::gallery
