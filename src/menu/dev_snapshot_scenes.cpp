/*
 * Builds the sample windows that the snapshot mode pictures, filled with invented content. Each
 * scene creates a top-level window through stagedWindow, gives it a background colour, fills a
 * layout and calls present last, so the window appears complete. Widgets added to the layout
 * belong to the window, and the window is deleted when the AppState is destroyed. The question
 * bubbles look up a browser icon through the platform, so that picture depends on what is
 * installed.
 */
#include "menu/dev_snapshot_scenes.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include "agents/ask_model.h"
#include "agents/ask_view.h"
#include "app/app_state.h"
#include "app/panels/screen_space.h"
#include "companions/companion_panel.h"
#include "companions/strip_bar_view.h"
#include "platform/platform.h"

namespace ordivo::DevSnapshot::Scenes {

namespace {

// A titled window of the scene at `screenRect` (screen coordinates), shown
// in front and left open for the rest of the run; it goes with the state.
QWidget* stagedWindow(AppState& state, const QString& title, const Rect& screenRect) {
    // Customised hints without a close button hint make DevSnapshot::picture draw the title bar
    // without its close disc.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::WindowTitleHint |
                                            Qt::WindowMinMaxButtonsHint | Qt::CustomizeWindowHint);
    window->setWindowTitle(title);
    window->setGeometry(ScreenSpace::toQt(screenRect));
    // The window has no parent to delete it, so the state's end does. Passing the window as the
    // context object drops the connection if the window goes first, which rules out a second
    // delete.
    QObject::connect(&state, &QObject::destroyed, window, [window] { delete window; });
    return window;
}

// Called after the layout is filled; raising and activating only take effect on a window that is
// already shown.
void present(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

QWidget* stripBar(bool expanded) {
    StripContent content;
    content.items = {
        {0, QStringLiteral("google-chrome"), QStringLiteral("Landing Ordivo"), 2.0 / 3},
        {1, QStringLiteral("figma-linux"), QStringLiteral("Diseño de la landing"), 2.0 / 3},
        {2, QStringLiteral("slack"), QStringLiteral("Slack · #lanzamiento"), 1.0 / 3},
        {3, QStringLiteral("claude-desktop"), QStringLiteral("Claude"), 1.0 / 2},
    };
    content.visible = {1, 2};
    content.focused = 1;
    content.expanded = expanded;
    // The callbacks are empty functions, so hovering or clicking in the sample reaches no real
    // window.
    content.focus = [](int) {};
    content.step = [](int) {};
    content.cycleWidth = [] {};
    content.hover = [](bool) {};
    auto* bar = new StripBarView(content);
    // The height is fixed per state, 66 px expanded and 16 px compact, so the column's stretch
    // cannot pull the bar taller.
    bar->setFixedHeight(expanded ? 66 : 16);
    return bar;
}

// The sample element of the bubbles: a value in a browser's dashboard.
Pointed askSample() {
    Pointed p;
    Platform& platform = Platform::current();
    p.date = platform.loop().dateNow();
    p.app = QStringLiteral("Firefox");
    p.windowTitle = QStringLiteral("Métricas de adquisición · Equipo Crecimiento");
    p.element = {{QStringLiteral("Rol"), QStringLiteral("texto")},
                 {QStringLiteral("Valor"),
                  QStringLiteral("Calculó que el CAC creció 38 % en el trimestre")}};
    // Tries the ids in order and stops at the first that yields a usable icon. An id that is not
    // installed, or whose icon is null, moves on to the next; when both fail the bubble shows the
    // sample without a browser icon.
    for (const char* id : {"firefox-esr", "firefox"}) {
        const std::optional<QString> location =
            platform.apps().applicationLocation(QString::fromLatin1(id));
        if (!location) continue;
        p.icon = platform.apps().iconForFile(*location).pixmap(64).toImage();
        if (!p.icon.isNull()) break;
    }
    return p;
}

// A bubble's model with these turns; it goes with `owner`.
AskModel* demo(QList<AskModel::Turn> turns, bool busy, QObject* owner) {
    auto* model = new AskModel(owner);
    model->setContext(askSample());
    model->setTurns(std::move(turns));
    model->setBusy(busy);
    return model;
}

}  // namespace

void stageAsk(AppState& state) {
    // The width is exactly three bubbles of 480 px, which is why the row has neither margins nor
    // spacing; the height leaves 20 px below the 540 px bubbles.
    QWidget* window = stagedWindow(state, QStringLiteral("Burbuja"), Rect(80, 80, 1440, 560));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.93f, 0.93f, 0.91f));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QString question = QStringLiteral("¿Qué es esto?");
    // One list of turns per bubble: none yet, a question with an empty answer, and a question with
    // its answer. The index decides the state shown, so the order here has to match the busy test
    // in the loop.
    const QList<QList<AskModel::Turn>> turns = {
        {},
        {{QUuid::createUuid(), question, QString(), false}},
        {{QUuid::createUuid(), question,
          QStringLiteral("Es el **costo de adquisición por cliente** (CAC): cuánto gastas en "
                         "marketing y ventas para conseguir un cliente nuevo.\n\nQue suba 38 % "
                         "en un trimestre suele significar que la pauta rinde menos o que el "
                         "embudo convierte peor. Compáralo con el `LTV` antes de alarmarte."),
          false}},
    };
    for (int i = 0; i < 3; ++i) {
        // Only the middle bubble is busy, the one whose turn has no answer. The window owns the
        // model, which the view takes by reference, so both last as long as the scene.
        AskModel* model = demo(turns[i], i == 1, window);
        // The view's callbacks do nothing and the first reports false, so using a bubble in the
        // scene starts no real question.
        auto* bubble = new AskView(
            *model, [](const QString&) { return false; }, [] {}, [] {}, [](double) {});
        bubble->setFixedSize(480, 540);
        bubble->appearNow();
        row->addWidget(bubble, 0, Qt::AlignTop);
    }
    present(window);
}

void stageStrip(AppState& state) {
    QWidget* window = stagedWindow(state, QStringLiteral("Cinta"), Rect(120, 120, 900, 150));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.06f, 0.08f, 0.16f));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* column = new QVBoxLayout(window);
    // With 20 px margins, 110 of the 150 px remain; the bars and the gap need 16 + 24 + 66 = 106.
    // The stretches above and below share the rest and keep the pair centred.
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(24);
    column->addStretch();
    column->addWidget(stripBar(false));
    column->addWidget(stripBar(true));
    column->addStretch();
    present(window);
}

void stageCompanions(AppState& state) {
    QWidget* window = stagedWindow(state, QStringLiteral("Franjas"), Rect(120, 120, 1020, 640));
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, QColor::fromRgbF(0.06f, 0.08f, 0.16f));
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(window);
    // Of the 1020 px, the margins take 40 and the two gaps 28, which leaves 952 px for the three
    // panels.
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(14);
    // Docked beside a slot of no workspace: the scene shows the panels and
    // changes no layout, and a close in it finds nothing to act on.
    const QUuid parent = QUuid::createUuid();
    // All three panels get the same made-up parent id. Adding them to the row makes the window
    // their owner, so none needs deleting here.
    for (const Companion kind : {Companion::notes, Companion::tasks, Companion::drying})
        row->addWidget(new CompanionPanel(state, kind, parent));
    present(window);
}

}  // namespace ordivo::DevSnapshot::Scenes
