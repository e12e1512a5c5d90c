#include "editor_controls.h"

#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/app_state.h"
#include "app/editor/companion_menu.h"
#include "app/editor/edit_toolbar.h"
#include "app/editor/template_menu.h"
#include "style/glass_menu.h"

namespace ordivo::gallery {

namespace {

const QString kScreenKey = QStringLiteral("GALLERY-SCREEN");

}  // namespace

Screen galleryScreen() {
    Screen screen;
    screen.key = kScreenKey;
    screen.name = QStringLiteral("Monitor integrado");
    screen.display.frame = Rect(0, 0, 1728, 1117);
    screen.display.visibleFrame = Rect(0, 70, 1728, 1014);
    screen.space = QStringLiteral("DESK-1");
    return screen;
}

namespace {

// A box that owns an application state of its own, so each picture shows
// its state whatever the others do. The state goes first when the box is
// deleted; the views in it only hold on to it until then.
struct Box {
    QWidget* widget;
    AppState* state;
};

// Three slots (a main column and two stacked on the right), the first with
// an application and a notes companion docked on the third.
Box makeBox(bool strip) {
    auto* widget = new QWidget;
    auto* state = new AppState;
    state->setParent(widget);
    state->setScreens({galleryScreen()});
    WorkspaceLibrary library;
    Workspace ws = Workspace::fresh();
    ScreenLayout layout;
    layout.screenKey = galleryScreen().layoutKey();
    layout.slots = {Slot::fresh(Rect(0, 0, 0.6, 1)), Slot::fresh(Rect(0.6, 0, 0.4, 0.5)),
                    Slot::fresh(Rect(0.6, 0.5, 0.4, 0.5))};
    layout.slots[0].apps = {QStringLiteral("com.example.editor")};
    layout.addCompanion(Companion::notes, layout.slots[2].id);
    if (strip) layout.makeStrip();
    ws.screens = {layout};
    library.items = {ws};
    library.activeID = library.defaultID = ws.id;
    state->setLibrary(library);
    return {widget, state};
}

QUuid slotAt(const AppState& state, int index) {
    return state.activeWorkspace().layout(galleryScreen().layoutKey())->slots.at(index).id;
}

QWidget* toolbar(const QString& which) {
    const bool strip = which == QLatin1String("strip");
    Box box = makeBox(strip);
    const bool windowsFirst =
        which == QLatin1String("windows") || which == QLatin1String("grid-appearing");
    box.state->setMode(windowsFirst ? AppState::Mode::windows : AppState::Mode::grid);
    if (which == QLatin1String("grid-one-selected"))
        box.state->setSelectedSlots({slotAt(*box.state, 1)});
    if (which == QLatin1String("grid-two-selected"))
        box.state->setSelectedSlots({slotAt(*box.state, 1), slotAt(*box.state, 3)});
    auto* layout = new QVBoxLayout(box.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new EditToolbar(*box.state, kScreenKey, nullptr);
    layout->addWidget(bar);
    if (which == QLatin1String("grid-hovered-done")) hover(bar->doneButton());
    if (which == QLatin1String("grid-appearing")) {
        // Caught a third of the way into the switch from windows to grid.
        box.widget->show();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        box.state->setMode(AppState::Mode::grid);
        if (auto* switching =
                bar->findChild<QVariantAnimation*>(QStringLiteral("middle-transition"))) {
            switching->pause();
            switching->setCurrentTime(switching->duration() / 8);
        }
    }
    return box.widget;
}

// The control, and under it its menu as it pops up, with one item under
// the pointer.
QWidget* withMenu(Box box, QWidget* control, QMenu* menu, int activeItem) {
    auto* layout = new QVBoxLayout(box.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(control, 0, Qt::AlignLeft);
    if (menu) {
        menu->popup(QPoint(0, 0));
        QList<QAction*> items;
        for (QAction* a : menu->actions()) {
            if (!a->isSeparator()) items << a;
        }
        if (activeItem >= 0 && activeItem < items.size()) menu->setActiveAction(items[activeItem]);
        auto* picture = new QLabel;
        picture->setPixmap(menu->grab());
        menu->hide();
        layout->addWidget(picture, 0, Qt::AlignLeft);
    }
    return box.widget;
}

QWidget* templateMenu(const QString& state) {
    Box box = makeBox(false);
    auto* button = new TemplateMenu(*box.state, galleryScreen());
    if (state == QLatin1String("hovered")) hover(button);
    return withMenu(box, button, state == QLatin1String("open") ? button->menu() : nullptr, 2);
}

QWidget* companionMenu(const QString& state) {
    Box box = makeBox(false);
    // Slot 0 has nothing docked; slot 2 is the parent of the notes companion.
    const int slot = state.startsWith(QLatin1String("xmark")) ? 2 : 0;
    auto* control = new CompanionMenu(*box.state, slotAt(*box.state, slot));
    if (state.endsWith(QLatin1String("hovered"))) hover(control);
    // The grown control and its glow need room around it.
    auto* padded = new QWidget;
    auto* pad = new QVBoxLayout(padded);
    pad->setContentsMargins(14, 14, 14, 14);
    pad->addWidget(control);
    return withMenu(box, padded, state == QLatin1String("open") ? control->menu() : nullptr, 6);
}

}  // namespace

std::vector<View> editorControlViews() {
    return {
        {QStringLiteral("edit-toolbar"),
         QStringLiteral("EditToolbar: windows mode, grid mode with selections, a strip screen"),
         {QStringLiteral("windows"), QStringLiteral("grid"), QStringLiteral("grid-one-selected"),
          QStringLiteral("grid-two-selected"), QStringLiteral("grid-hovered-done"),
          QStringLiteral("grid-appearing"), QStringLiteral("strip")},
         toolbar},
        {QStringLiteral("template-menu"),
         QStringLiteral("TemplateMenu: the button and its menu of eleven templates"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("open")},
         templateMenu},
        {QStringLiteral("companion-menu"),
         QStringLiteral("CompanionMenu: plus, hovered, its menu, and the close form"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("open"),
          QStringLiteral("xmark"), QStringLiteral("xmark-hovered")},
         companionMenu},
    };
}

}  // namespace ordivo::gallery
