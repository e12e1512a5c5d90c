/*
 * Builds the palette, the window grid, the edge drawer and the window switcher with invented
 * windows and applications. Each builder installs the sample applications first, because the items
 * look up their application paths, then fills the real view and drives it by setting search text,
 * sending keys or setting the model's selection. Windows and their pictures are joined only by
 * window id, so both sides must use the same numbers. The palette alone needs a full application
 * state, made here with a known layout and owned by its view.
 */
#include "finding_views.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "editor_controls.h"
#include "editor_views.h"
#include "finding/palette_controller.h"
#include "finding/palette_view.h"
#include "finding/switcher_controller.h"
#include "finding/window_drawer_view.h"
#include "finding/window_grid.h"
#include "finding/window_switcher_view.h"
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
    // sendEvent delivers before it returns, so several presses in a row each act on the selection
    // the previous one left, and the event can live on the stack.
    QCoreApplication::sendEvent(field, &press);
}

// The texts are UTF-8 because names such as "Música" are not ASCII. The path comes from the sample
// applications, so installSampleApps() has to run before this.
PaletteAction withApp(const char* title, const char* subtitle, const char* app) {
    PaletteAction action;
    action.title = QString::fromUtf8(title);
    action.symbol = QStringLiteral("app");
    action.subtitle = QString::fromUtf8(subtitle);
    action.appPath = sampleAppLocation(QString::fromUtf8(app));
    return action;
}

WindowIndex::Item window(std::uint32_t id, const char* title, const char* app, const char* place) {
    WindowIndex::Item item;
    item.id = id;
    item.title = QString::fromUtf8(title);
    item.appName = QString::fromUtf8(app);
    item.place = QString::fromUtf8(place);
    // "Visor" gets no application path, which leaves one sample window without an application to
    // take an icon from.
    if (QString::fromUtf8(app) != QLatin1String("Visor")) {
        item.appPath = sampleAppLocation(QString::fromUtf8(app));
    }
    return item;
}

// Three workspaces, the second active, whose layout on the gallery's monitor
// has a main column and two slots on the right, a notes companion docked
// beside the second; or the same monitor as a strip.
AppState* paletteState(bool strip) {
    // Returned without an owner; the caller has to give it a parent or delete it.
    auto* state = new AppState;
    const Screen screen = galleryScreen();
    state->setScreens({screen});
    WorkspaceLibrary library;
    for (const char* name : {"Principal", "Diseño", "Correo"}) {
        library.items.append(Workspace::fresh(QString::fromUtf8(name)));
    }
    ScreenLayout layout;
    layout.screenKey = screen.layoutKey();
    // Fractions of the screen as x, y, width and height. The main column takes 0.6 of the width,
    // and the two slots at x = 0.6 share the other 0.4, half the height each.
    layout.slots = {Slot::fresh(Rect(0, 0, 0.6, 1)), Slot::fresh(Rect(0.6, 0, 0.4, 0.5)),
                    Slot::fresh(Rect(0.6, 0.5, 0.4, 0.5))};
    // The companion points at its slot by id, so the slots must be in place first. Index 1 is the
    // upper right slot, the one paletteInput() asks about.
    layout.addCompanion(Companion::notes, layout.slots[1].id);
    if (strip) layout.makeStrip();
    // Only the second workspace gets this layout, and it is also the active one, so a lookup
    // through the active workspace finds it.
    library.items[1].screens = {layout};
    library.activeID = library.defaultID = library.items[1].id;
    state->setLibrary(library);
    return state;
}

// The palette as its controller fills it for the second slot (the strip on
// a strip monitor): the commands,
// the catalog's windows and the installed applications (the sample ones:
// the machine's own would differ from one picture to the next).
PaletteViewModel::Input paletteInput(AppState& state) {
    const PaletteController& palette = state.palette();
    // Dereferenced without a check: the active workspace must have a layout under the gallery
    // screen's key, as paletteState() arranges with the same key.
    const ScreenLayout layout = *state.activeWorkspace().layout(galleryScreen().layoutKey());
    // A strip is asked about through its first slot; otherwise slot 1, the one with the notes
    // beside it, is used.
    const std::optional<QUuid> slot = layout.slots.at(layout.isStrip() ? 0 : 1).id;
    PaletteViewModel::Input input;
    input.context = palette.context(slot);
    input.actions = palette.actions(slot);
    input.windows = palette.windowActions(
        {window(11, "Descargas", "Navegador", "Monitor integrado"),
         window(13, "notas-de-la-reunión-del-martes.md — Ordivo", "Editor", "Monitor lateral"),
         window(12, "~/proyectos/ordivo", "Terminal", "Monitor integrado · escritorio 2"),
         window(14, "Lista de reproducción", "Música", "")});
    for (const char* app : {"Navegador", "Correo", "Editor", "Música", "Terminal"}) {
        input.apps.append(withApp(app, "Abrir app", app));
    }
    // A callable that does nothing, since there is no panel around the view to close.
    input.dismiss = [] {};
    return input;
}

QWidget* palette(const QString& state) {
    // Must come before paletteInput(), which looks up the paths of the sample applications.
    installSampleApps();
    AppState* app = paletteState(state == QLatin1String("strip"));
    auto* view = new PaletteView(paletteInput(*app));
    // The state goes with the view, after it.
    app->setParent(view);
    // The size hint is read before any text is typed, so all the states of one monitor kind keep
    // the size of the unfiltered list, even when a search leaves few rows or none.
    view->setFixedSize(view->sizeHint());
    if (state == QLatin1String("search")) {
        view->searchField()->setText(QStringLiteral("navegador"));
    } else if (state == QLatin1String("everything")) {
        view->searchField()->setText(QStringLiteral("o"));
    } else if (state == QLatin1String("no-match")) {
        view->searchField()->setText(QStringLiteral("x"));
    } else if (state == QLatin1String("moved")) {
        // Two steps keep the selection near the top of the list, in contrast with the thirteen of
        // "windows".
        for (int i = 0; i < 2; ++i) pressKey(view->searchField(), Qt::Key_Down);
    } else if (state == QLatin1String("windows")) {
        // Where thirteen presses land depends on the entries listed ahead of the windows, so a
        // change to the palette's commands can move the selection in this picture.
        for (int i = 0; i < 13; ++i) pressKey(view->searchField(), Qt::Key_Down);
    }
    return view;
}

// A window picture as the catalog would take it, at twice the points.
QImage windowPicture(int kind) {
    // The picture is a plain 520 x 340 pixels, with its device pixel ratio left at 1. `kind`
    // indexes the colour tables below and must be 0, 1 or 2.
    const QSize pixels(520, 340);
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor backs[] = {QColor(246, 247, 250), QColor(22, 24, 30), QColor(36, 40, 52)};
    const QColor inks[] = {QColor(60, 70, 90), QColor(120, 230, 140), QColor(200, 205, 220)};
    image.fill(backs[kind]);
    // The light window has a title bar colour of its own; the dark ones brighten their background
    // by 40 percent.
    p.fillRect(QRectF(0, 0, pixels.width(), 40),
               kind == 0 ? QColor(226, 229, 236) : backs[kind].lighter(140));
    const QColor lights[] = {QColor(255, 95, 87), QColor(254, 188, 46), QColor(40, 200, 64)};
    for (int i = 0; i < 3; ++i) {
        p.setBrush(lights[i]);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(24 + i * 22, 20), 7, 7);
    }
    if (kind == 0) p.fillRect(QRectF(0, 40, 120, pixels.height() - 40), QColor(232, 235, 241));
    // The light window has a sidebar 120 wide, so its lines start at 140 to clear it.
    const qreal left = kind == 0 ? 140 : 24;
    for (int line = 0; line < 11; ++line) {
        const qreal width = (pixels.width() - left - 30) * (0.35 + 0.6 * ((line * 37) % 11) / 10.0);
        p.fillRect(QRectF(left, 62 + line * 24, width, 10), Theme::withOpacity(inks[kind], 0.7));
    }
    return image;
}

// Six windows of five applications, the first three with pictures.
QList<WindowIndex::Item> sampleWindows() {
    // Ids 11 to 13 are the keys used in samplePictures(); the last three windows have no picture
    // there. One window has an empty place and one has no application path, so the cards show
    // those cases too.
    return {window(11, "Descargas", "Navegador", "Pantalla integrada"),
            window(12, "~/proyectos/ordivo", "Terminal", "Pantalla integrada · escritorio 2"),
            window(13, "notas-de-la-reunión-del-martes.md", "Editor", "Monitor lateral"),
            window(14, "Lista de reproducción", "Música", ""),
            window(15, "Documentación de Qt", "Navegador", "Monitor lateral · escritorio 2"),
            window(16, "Informe trimestral", "Visor", "Monitor lateral")};
}

QHash<std::uint32_t, QImage> samplePictures() {
    // Keyed by window id; an id that is not in sampleWindows() would belong to no card.
    return {{11, windowPicture(0)}, {12, windowPicture(1)}, {13, windowPicture(2)}};
}

// The grid as the window-grid companion shows it: on its panel's glass.
class GridPanel : public QWidget {
  public:
    // Adding the grid to the layout makes it a child of the panel, which then deletes it.
    explicit GridPanel(WindowGrid* grid) {
        Look::shared().watch(this);
        setFixedSize(640, 470);
        auto* layout = new QVBoxLayout(this);
        // 18 points outside the glass plus 14 inside it make 32 on each side, leaving the grid 576
        // x 406 of the panel's 640 x 470.
        layout->setContentsMargins(margin + 14, margin + 14, margin + 14, margin + 14);
        layout->addWidget(grid);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The accent is read at each paint, so a repaint after a change of look uses the new
        // colour.
        BgGlass{Shape::roundedRect(20), Look::shared().palette().accent, true}.paint(
            p, QRectF(rect()).adjusted(margin, margin, -margin, -margin));
    }

  private:
    static constexpr int margin = 18;
};

// Without the screen-recording permission from the grid's creation until
// every picture has been shown: the grid asks when it is shown.
void withoutCapturePermission() {
    // On a platform that is not the simulated one the pointer is null and the permission stays as
    // it is.
    auto* sim = dynamic_cast<sim::SimPlatform*>(&Platform::current());
    if (!sim) return;
    sim->desktop().capturePermission = false;
    // The timer fires only when control returns to the event loop. Until then the permission is
    // off for the rest of windowGrid() and for what its caller does directly afterwards; then it
    // is back for the views that follow.
    QTimer::singleShot(0, [sim] { sim->desktop().capturePermission = true; });
}

QWidget* windowGrid(const QString& state) {
    installSampleApps();
    const bool permitted = state != QLatin1String("no-permission");
    // Has to precede the creation of the grid, which must already find the permission missing.
    if (!permitted) withoutCapturePermission();
    auto* grid = new WindowGrid({170, {}});
    // Stays empty without the permission, so the windows are listed but none has a picture.
    QHash<std::uint32_t, QImage> pictures;
    if (permitted) {
        pictures = samplePictures();
    }
    // "searching" never calls setWindows(), which is different from passing an empty list: the
    // grid has not yet been told about any windows.
    if (state != QLatin1String("searching")) {
        grid->setWindows(sampleWindows(), pictures);
    }
    auto* panel = new GridPanel(grid);
    if (state == QLatin1String("cards")) {
        // One step down selects a card, as a user would from the search field.
        pressKey(grid->searchField(), Qt::Key_Down);
    } else if (state == QLatin1String("no-match")) {
        grid->searchField()->setText(QStringLiteral("x"));
    }
    return panel;
}

// The edge drawer at rest on a 1440-point-wide monitor: six windows, the
// second one selected.
QWidget* drawer(const QString&) {
    installSampleApps();
    auto* view = new WindowDrawerView({});
    view->setWindows(sampleWindows(), samplePictures());
    view->setFixedSize(470, 859);
    // Sent after the windows are set, because there must be cards for the key to move over.
    pressKey(view->grid()->searchField(), Qt::Key_Down);
    return view;
}

// The switcher's panel on a large monitor with the state's number of
// windows, the second one selected as after one Alt+Tab.
QWidget* switcher(const QString& state) {
    installSampleApps();
    // The state is itself the number of windows, so it must be plain digits; toInt() turns
    // anything else into 0.
    const int count = state.toInt();
    const QList<WindowIndex::Item> six = sampleWindows();
    QList<WindowIndex::Item> list;
    for (int i = 0; i < count; ++i) {
        // The six samples repeat under new ids, which keeps the ids unique: with 19 windows, the
        // last is the first sample again as number 118.
        WindowIndex::Item item = six[i % six.size()];
        item.id = std::uint32_t(100 + i);
        list.append(item);
    }
    auto* model = new SwitcherModel;
    model->setList(list);
    // An index from 0, so the list needs at least two windows.
    model->setSelected(1);
    // The same count sets the columns here and the frame below; they must agree for the cards to
    // fit the panel.
    auto* view = new WindowSwitcherView(*model, nullptr, SwitcherController::columns(count), {});
    // The view refers to the model, so the model becomes its child and outlives the view's own
    // destructor.
    model->setParent(view);
    QHash<std::uint32_t, QImage> pictures;
    for (int i = 0; i < count; ++i) {
        // Gives pictures to the first three of each six, as in samplePictures(), and there i % 3
        // picks the matching kind. Window 7 repeats the terminal and gets kind 1. With 19 windows,
        // 10 have pictures.
        if (i % 6 < 3) pictures.insert(std::uint32_t(100 + i), windowPicture(i % 3));
    }
    view->setPreviews(pictures);
    // Only the size of the frame is used; its position on the 2560 x 1415 area has no effect on
    // the picture.
    const Rect frame = SwitcherController::panelFrame(count, Rect(0, 0, 2560, 1415));
    view->setFixedSize(int(frame.width()), int(frame.height()));
    return view;
}

}  // namespace

// The switcher's states are window counts that the builder parses; the other states are names
// compared in the builders.
std::vector<View> findingViews() {
    return {
        {QStringLiteral("palette"),
         QStringLiteral("The palette as its controller fills it for a slot with notes docked "
                        "beside it: commands, windows and applications, filtered as one types; "
                        "the four entries of a strip monitor"),
         {QStringLiteral("commands"), QStringLiteral("moved"), QStringLiteral("windows"),
          QStringLiteral("search"), QStringLiteral("everything"), QStringLiteral("no-match"),
          QStringLiteral("strip")},
         palette},
        {QStringLiteral("window-grid"),
         QStringLiteral("The window grid on a companion panel: pictures, icons, one card "
                        "selected; no match; no windows yet; no permission to take pictures"),
         {QStringLiteral("cards"), QStringLiteral("no-match"), QStringLiteral("searching"),
          QStringLiteral("no-permission")},
         windowGrid},
        {QStringLiteral("drawer"),
         QStringLiteral("The edge drawer: the window count, its key and the window grid"),
         {QStringLiteral("cards")},
         drawer},
        {QStringLiteral("switcher"),
         QStringLiteral("The Alt+Tab switcher with 3 and with 19 windows, the second selected"),
         {QStringLiteral("3"), QStringLiteral("19")},
         switcher},
    };
}

}  // namespace ordivo::gallery
