/*
 * Builds the entries of a search palette and runs the life of its panel. open() gathers the header
 * text and the command, application and window entries, shows a new panel with them, then asks the
 * catalog for a refresh that replaces the window entries alone. Entries carry closures that run
 * later, so those that need the controller reach it through a guarded pointer and do nothing once
 * it is gone. The controller owns up to two panels, the open one and the one closed last, which
 * lets a panel be closed from inside its own handlers.
 */
#include "finding/palette_controller.h"

#include <QMargins>
#include <QPointer>
#include <QUrl>

#include "app/app_state.h"
#include "app/key_names.h"
#include "app/panels/floating_panel.h"
#include "captures/captures.h"
#include "engine/window_manager.h"
#include "finding/palette_view.h"
#include "finding/window_card.h"
#include "finding/window_catalog.h"
#include "menu/onboarding.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// The glass centred across the visible frame, and a little above its
// middle, where the eye goes first; the panel holds its shadow room too.
Rect panelFrame(const Rect& visible) {
    // The shadow room is taken off the origin and added to the size, so it is the glass that ends
    // up centred, not the larger panel. On a visible frame 1000 points high the centre of the
    // glass lies 120 points above the middle.
    const double width = PaletteView::glassWidth, height = PaletteView::glassHeight;
    const QMargins room = PaletteView::shadowRoom();
    // Screen space runs upwards: the room below the glass comes first.
    return Rect(visible.midX() - width / 2 - room.left(),
                visible.midY() - height / 2 + 0.12 * visible.height() - room.bottom(),
                width + room.left() + room.right(), height + room.top() + room.bottom());
}

// Leaves subtitle and appPath unset, so the row draws the symbol. The symbol's name must be
// Latin-1, while titles may hold any text.
PaletteAction command(const QString& title, const char* symbol, std::function<void()> run) {
    PaletteAction action;
    action.title = title;
    action.symbol = QString::fromLatin1(symbol);
    action.run = std::move(run);
    return action;
}

// A title with the shortcut that does the same, two spaces after it.
QString withKeys(const char* title, const QString& keys) {
    return QString::fromUtf8(title) + QStringLiteral("  ") + KeyNames::caption(keys);
}

const char* companionSymbol(Companion kind) {
    switch (kind.value()) {
        case Companion::terminal:
            return "apple.terminal.fill";
        case Companion::notes:
            return "note.text";
        case Companion::tasks:
            return "checklist";
        case Companion::drying:
            return "photo.on.rectangle.angled";
        case Companion::windows:
            return "rectangle.stack";
    }
    // Reached only by a value that no case names; it keeps the function from ending without a
    // result.
    return "rectangle.stack";
}

// The position of the slot in the layout of the monitor as it shows now,
// counting from 1; none when that layout does not hold it.
std::optional<qsizetype> positionIn(const Workspace& workspace, const Screen& monitor,
                                    const QUuid& slot) {
    const std::optional<ScreenLayout> layout = workspace.layout(monitor.layoutKey());
    if (!layout) return std::nullopt;
    for (qsizetype i = 0; i < layout->slots.size(); ++i) {
        if (layout->slots[i].id == slot) return i + 1;
    }
    return std::nullopt;
}

}  // namespace

// The constructor and destructor are defined here, where FloatingPanel is a complete type: the
// header only declares it, and the unique pointers need the full type to delete a panel.
PaletteController::PaletteController(AppState& state) : state_(state) {}

PaletteController::~PaletteController() = default;

PaletteView* PaletteController::view() const {
    if (!panel_ || !panel_->contentView()) return nullptr;
    // The cast is unchecked: it holds because open() gives each panel a PaletteView as its root.
    // Whoever changes the content view there must change this too.
    return static_cast<PaletteView*>(panel_->contentView()->rootView());
}

bool PaletteController::isOpen() const {
    return panel_ && panel_->isVisible();
}

void PaletteController::close() {
    // The early return also protects closed_. Without it, a second call would move an empty
    // pointer there and delete the panel that was just closed, perhaps while one of its handlers
    // is still running.
    if (!panel_) return;
    panel_->orderOut();
    // Deletes the panel closed before this one and leaves panel_ empty, so isOpen() and view()
    // report a closed palette from here on.
    closed_ = std::move(panel_);
}

void PaletteController::open() {
    // Read once, so that the header and the commands speak of the same slot.
    const std::optional<QUuid> slot = state_.windows().activeSlot();
    Platform& platform = Platform::current();
    const std::optional<DisplayInfo> display =
        platform.displays().screenAt(platform.input().mouseLocation());
    // Leaves before anything has changed: a palette that is already open stays as it is.
    if (!display) return;

    PaletteViewModel::Input input;
    input.context = context(slot);
    input.actions = actions(slot);
    input.apps = appActions();
    // The catalog's present list fills the panel at once; the refresh below brings the newer one.
    input.windows = windowActions(state_.catalog().items());
    input.dismiss = [self = QPointer(this)] {
        if (self) self->close();
    };

    auto panel =
        std::make_unique<FloatingPanel>(panelFrame(display->visibleFrame), QStringLiteral("Paleta"),
                                        panelLevel, FloatingPanel::allDesktopsBehavior);
    panel->setShadowMargins(PaletteView::shadowRoom());
    panel->setContentView(new FirstMouseHostingView(new PaletteView(std::move(input))));
    // Must come before the assignment. Assigning over an open panel would delete it on the spot,
    // while close() hides it and keeps it in closed_.
    close();
    panel_ = std::move(panel);
    panel_->orderFrontRegardless();
    // Typing goes to the palette without bringing Ordivo's other windows
    // forward; closing it gives the keyboard back to the window that had it.
    panel_->makeKey();

    // The answer may come after the palette was closed or opened again. The tracked pointer turns
    // null when its panel is deleted, but a panel waiting in closed_ still exists, so the callback
    // also compares it with panel_. The request goes out after panel_ is set, so an answer given
    // at once passes the test as well.
    const QPointer<FloatingPanel> opened(panel_.get());
    state_.catalog().refresh(
        [self = QPointer(this), opened](const QList<WindowIndex::Item>& items) {
            if (!self || !opened || self->panel_.get() != opened) return;
            self->view()->setWindows(self->windowActions(items));
        });
}

QString PaletteController::context(const std::optional<QUuid>& slot) const {
    // Three cases end in the text without a slot: no slot given, a slot that cannot be located,
    // and one that its monitor's current layout does not hold. The monitor's name is filled in
    // last, so a percent sign in it is not taken for a placeholder.
    if (slot) {
        if (const auto located = state_.windows().locate(*slot)) {
            const auto position = positionIn(state_.activeWorkspace(), located->screen, *slot);
            if (position) {
                return QStringLiteral("Casilla %1 · %2").arg(*position).arg(located->screen.name);
            }
        }
    }
    return QStringLiteral("Sin casilla activa");
}

QList<PaletteAction> PaletteController::actions(const std::optional<QUuid>& slot) const {
    // The slot's monitor comes first; without a slot, or with one that cannot be located, the
    // monitor under the pointer stands in. With neither, the entries tied to a monitor are left
    // out.
    std::optional<Screen> monitor;
    if (slot) {
        if (const auto located = state_.windows().locate(*slot)) monitor = located->screen;
    }
    if (!monitor) {
        const Point pointer = Platform::current().input().mouseLocation();
        for (const Screen& screen : state_.screens()) {
            if (!screen.frame().contains(pointer)) continue;
            monitor = screen;
            break;
        }
    }

    QList<PaletteAction> list;
    if (monitor) {
        // A strip gets its own short list and returns at once, without companion, workspace or
        // general entries. The commands act on the first slot of the layout, so a strip must hold
        // at least one.
        const std::optional<ScreenLayout> layout =
            state_.activeWorkspace().layout(monitor->layoutKey());
        if (layout && layout->isStrip())
            return stripActions(layout->slots.constFirst().id, *monitor);
        list.append(command(QStringLiteral("Convertir este monitor en cinta"),
                            "rectangle.split.3x1", [self = guard(), screen = *monitor] {
                                if (self) self->state_.setScreenMode(screen, true);
                            }));
    }
    if (slot) {
        // Looked up once and passed on, so the closing entry and the companion entries agree on
        // what is open.
        const std::optional<Companion> open = openCompanion(*slot);
        list.append(companionActions(*slot, open));
        // Closing the open companion goes before everything else.
        if (open) {
            list.prepend(command(QStringLiteral("Cerrar ") + open->title().toLower(), "xmark",
                                 [self = guard(), slot = *slot] {
                                     if (self) self->state_.closeCompanion(slot);
                                 }));
        }
    }
    list.append(workspaceActions());
    list.append(generalActions());
    return list;
}

QList<PaletteAction> PaletteController::stripActions(const QUuid& strip,
                                                     const Screen& monitor) const {
    const auto self = guard();
    // Turns a function on the engine and a slot into a callback for an entry. The parameter is a
    // plain function pointer, so the lambdas passed in can't capture anything; the strip's id is
    // bound here instead. The engine is fetched when the entry runs, after the guard has been
    // tested.
    const auto onEngine = [self, strip](void (*act)(WindowManager&, const QUuid&)) {
        return [self, strip, act] {
            if (self) act(self->state_.windows(), strip);
        };
    };
    return {
        command(withKeys("Siguiente ventana en la cinta", QStringLiteral("⌃⌥→")), "chevron.right",
                onEngine([](WindowManager& engine, const QUuid& id) { engine.stripStep(id, 1); })),
        command(withKeys("Ventana anterior en la cinta", QStringLiteral("⌃⌥←")), "chevron.left",
                onEngine([](WindowManager& engine, const QUuid& id) { engine.stripStep(id, -1); })),
        command(withKeys("Cambiar el ancho de esta ventana", QStringLiteral("⌃⌥R")),
                "arrow.left.and.right", onEngine([](WindowManager& engine, const QUuid& id) {
                    engine.cycleStripWidth(id);
                })),
        command(QStringLiteral("Volver este monitor a grid"), "square.split.2x2",
                [self, monitor] {
                    if (self) self->state_.setScreenMode(monitor, false);
                }),
    };
}

std::optional<Companion> PaletteController::openCompanion(const QUuid& slot) const {
    // Searches the layouts of every screen in the active workspace, not just the slot's own
    // monitor, and takes the first slot that names this one as its owner.
    for (const ScreenLayout& layout : state_.activeWorkspace().screens) {
        for (const Slot& s : layout.slots) {
            if (s.companionOf == slot) return s.companion;
        }
    }
    return std::nullopt;
}

QList<PaletteAction> PaletteController::companionActions(const QUuid& slot,
                                                         std::optional<Companion> open) const {
    QList<PaletteAction> list;
    for (const Companion kind : Companion::allCases()) {
        // With no companion open the comparison is false for each kind, so all of them are
        // offered. With one open, that kind is skipped and the others are worded as a change.
        if (open == kind) continue;
        const QString name = kind.title().toLower();
        const QString title = open ? QStringLiteral("Cambiar a %1 a la derecha").arg(name)
                                   : QStringLiteral("Abrir %1 a la derecha").arg(name);
        list.append(command(title, companionSymbol(kind), [self = guard(), slot, kind, open] {
            if (!self) return;
            // The open companion is closed first, so the new one takes its place beside the slot.
            // Whether there is one to close was settled when the list was built.
            if (open) self->state_.closeCompanion(slot);
            self->state_.openCompanion(kind, slot);
        }));
    }
    return list;
}

QList<PaletteAction> PaletteController::workspaceActions() const {
    const auto self = guard();
    const QList<Workspace>& items = state_.library().items;
    const QUuid active = state_.activeWorkspace().id;
    QList<PaletteAction> list;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Skipping the active workspace does not renumber the rest: with the second of three
        // active, the entries show 1 and 3.
        if (items[i].id == active) continue;
        // The position in the whole library, also past the nine keys.
        const QString title =
            QStringLiteral("Cambiar a «%1»  %2")
                .arg(items[i].name, KeyNames::caption(QStringLiteral("⌃⌥%1").arg(i + 1)));
        // Holds the id rather than the position, so the entry still means the same workspace if
        // the library is reordered before it runs.
        list.append(command(title, "rectangle.stack", [self, id = items[i].id] {
            if (self) self->state_.switchWorkspace(id);
        }));
    }
    return list;
}

QList<PaletteAction> PaletteController::generalActions() const {
    const auto self = guard();
    // Builds the callback for a mode, so the two mode entries share one guard test.
    const auto setMode = [self](AppState::Mode mode) {
        return [self, mode] {
            if (self) self->state_.setMode(mode);
        };
    };
    return {
        command(QStringLiteral("Nuevo espacio desde «%1»").arg(state_.activeWorkspace().name),
                "plus.rectangle.on.rectangle",
                [self] {
                    if (self) self->state_.duplicateWorkspace();
                }),
        command(QStringLiteral("Acomodar ventanas"), "macwindow.on.rectangle",
                setMode(AppState::Mode::windows)),
        command(QStringLiteral("Diseñar el grid"), "square.split.2x2",
                setMode(AppState::Mode::grid)),
        command(QStringLiteral("Ver la guía de inicio"), "sparkles", [] { Onboarding::show(0); }),
        command(QStringLiteral("Abrir la carpeta de capturas"), "folder",
                [] {
                    Platform::current().apps().openUrl(
                        QUrl::fromLocalFile(Captures::shared().folder()));
                }),
    };
}

QList<PaletteAction> PaletteController::appActions() const {
    QList<PaletteAction> list;
    for (const WindowIndex::InstalledApp& app : WindowIndex::installedApps()) {
        // The path is copied into the closure, which outlives the loop's list. As appPath is set
        // below, the row draws the bundle's icon and the "app" symbol goes unused.
        PaletteAction action = command(app.name, "app", [path = app.path] {
            Platform::current().apps().openApplication(path, true, [](auto, const QString&) {});
        });
        action.subtitle = QStringLiteral("Abrir app");
        action.appPath = app.path;
        list.append(std::move(action));
    }
    return list;
}

// Serves both the first list in open() and the refreshed one, so the two look alike.
QList<PaletteAction> PaletteController::windowActions(const QList<WindowIndex::Item>& items) const {
    QList<PaletteAction> list;
    list.reserve(items.size());
    for (const WindowIndex::Item& item : items) {
        // The whole item is copied, so the entry focuses the window as it was listed, whatever the
        // catalog holds by then.
        PaletteAction action =
            command(item.title, "macwindow", [item] { WindowIndex::focus(item); });
        action.subtitle = WindowCard::subtitle(item);
        action.appPath = item.appPath;
        list.append(std::move(action));
    }
    return list;
}

}  // namespace ordivo
