/*
 * Builds live samples of the workspaces, captures and clipboard cards, each on a stage that owns
 * the application state behind it. A builder first prepares what the card will read, which may be
 * a library, files in the platform's home and desktop folders, an environment variable or a stored
 * setting, then creates the card and puts it on the stage. The files and the settings outlast a
 * single sample, so the builders clear what an earlier one may have left. The stage takes its
 * parts down in a fixed order, because the card holds on to the others.
 */
#include "settings_workspace_views.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "captures/capture_index.h"
#include "captures/captures.h"
#include "captures/screenshot_location.h"
#include "clipboard/clip_history.h"
#include "editor_views.h"
#include "platform/file_dates.h"
#include "platform/platform.h"
#include "platform/sim/sim_platform.h"
#include "settings/captures_card.h"
#include "settings/clipboard_card.h"
#include "settings/settings_controls.h"
#include "settings/workspace_actions_editor.h"
#include "settings/workspaces_card.h"

namespace ordivo::gallery {

namespace {

// The settings window's column: 600 pt wide less its 24 pt margins.
constexpr int kColumn = 552;

Screen sampleScreen(const QString& key, const QString& name, const Rect& frame) {
    Screen screen;
    screen.key = key;
    screen.name = name;
    screen.display.frame = frame;
    // Keeps the origin and takes 30 points off the height.
    screen.display.visibleFrame =
        Rect(frame.minX(), frame.minY(), frame.width(), frame.height() - 30);
    screen.display.localizedName = name;
    return screen;
}

Slot sampleSlot(const Rect& rect, const QStringList& apps) {
    Slot slot = Slot::fresh(rect);
    slot.apps = apps;
    return slot;
}

WorkspaceLibrary sampleLibrary() {
    const QString editor = QStringLiteral("com.example.editor"),
                  browser = QStringLiteral("com.example.browser"),
                  mail = QStringLiteral("com.example.mail"),
                  chat = QStringLiteral("com.example.chat"),
                  music = QStringLiteral("com.example.music"),
                  calendar = QStringLiteral("com.example.calendar");
    WorkspaceLibrary library;
    Workspace main = Workspace::fresh(QStringLiteral("Principal"));
    ScreenLayout laptop;
    laptop.screenKey = QStringLiteral("LAPTOP");
    // The same id twice in one slot gives the card a repeated application to deal with.
    laptop.slots = {sampleSlot(Rect(0, 0, 0.5, 1), {mail, mail, calendar}),
                    sampleSlot(Rect(0.5, 0, 0.5, 1), {chat})};
    ScreenLayout wide;
    wide.screenKey = QStringLiteral("WIDE");
    // The 1.0 and 2.0 matter: 1 / 3 between integers would be 0 and the first slot would have no
    // width.
    wide.slots = {
        sampleSlot(Rect(0, 0, 1.0 / 3, 1), {browser}),
        sampleSlot(Rect(1.0 / 3, 0, 2.0 / 3, 1), {editor, QStringLiteral("org.example.retirada")})};
    ScreenLayout stale;
    // Matches neither of the two monitors CardStage sets up, so this layout belongs to a screen
    // that is not connected.
    stale.screenKey = QStringLiteral("PROYECTOR@3F2A");
    stale.slots = {sampleSlot(Rect(0, 0, 1, 1), {music, browser})};
    main.screens = {laptop, wide, stale};
    main.savedAt = 787654321;
    main.actions = {
        WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::url,
                        QStringLiteral("calendario.example.com")},
        WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::command,
                        QStringLiteral("cd ~/Proyectos/app && git pull")},
        WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::shortcut, QString()},
    };
    Workspace code = Workspace::fresh(QStringLiteral("Código"));
    ScreenLayout codeLaptop;
    codeLaptop.screenKey = QStringLiteral("LAPTOP");
    codeLaptop.slots = {sampleSlot(Rect(0, 0, 1, 1), {editor, browser})};
    code.screens = {codeLaptop};
    code.savedAt = 787000000;
    // Gets no layouts, actions or saved time here, so it stays as fresh() makes it.
    Workspace fresh = Workspace::fresh(QStringLiteral("Espacio 3"));
    library.items = {main, code, fresh};
    // Active and default are different workspaces, so each mark shows on a row of its own.
    library.activeID = main.id;
    library.defaultID = code.id;
    return library;
}

// A card over an application state of its own, which it outlives by nothing.
class CardStage final : public QWidget {
  public:
    explicit CardStage(int width) : state_(std::make_unique<AppState>()) {
        installSampleApps();
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        setFixedWidth(width);
        setAttribute(Qt::WA_TranslucentBackground);
        // These keys are the ones sampleLibrary() uses for its layouts; change them in both places
        // or the layouts lose their monitors.
        state_->setScreens(
            {sampleScreen(QStringLiteral("LAPTOP"), QStringLiteral("Pantalla integrada"),
                          Rect(0, 0, 1512, 982)),
             sampleScreen(QStringLiteral("WIDE"), QStringLiteral("Monitor externo"),
                          Rect(1512, 0, 2560, 1440))});
    }
    // The card goes first, since it refers to the captures and the application state, then the
    // captures, which were built on the index, then the index. Left to the base class, the card
    // would be deleted only after the members were gone.
    ~CardStage() override {
        delete card_;
        captures_.reset();
        index_.reset();
    }
    AppState& state() { return *state_; }
    // A stage is meant for one card: the destructor deletes early only the last one put here.
    void put(QWidget* card) {
        card_ = card;
        layout_->addWidget(card);
    }
    // Moving the pointers leaves the objects where they are, so the references already held by the
    // card and by the captures stay good.
    void ownCaptures(std::unique_ptr<CaptureIndex> index, std::unique_ptr<Captures> captures) {
        index_ = std::move(index);
        captures_ = std::move(captures);
    }

  private:
    std::unique_ptr<AppState> state_;
    std::unique_ptr<CaptureIndex> index_;
    std::unique_ptr<Captures> captures_;
    QVBoxLayout* layout_;
    QWidget* card_ = nullptr;
};

QWidget* workspacesCard(const QString& state) {
    auto* stage = new CardStage(kColumn);
    stage->state().setLibrary(sampleLibrary());
    auto* card = new WorkspacesCard(stage->state());
    stage->put(card);
    // The list must not be empty, as value(0) would then give null and the states below call
    // through it.
    WorkspaceRow* first = card->rows().value(0);
    if (state == QLatin1String("editing")) first->toggleEditing();
    if (state == QLatin1String("actions")) {
        first->toggleActions();
        // The web address opened; the shortcut has no program to run it
        // here and cannot be tried.
        QList<WorkspaceActionRow*> rows = first->actionsEditor()->rows();
        rows.value(0)->testButton()->click();
    }
    return stage;
}

// Creates the missing folders and a file of three letters, which has a name and a date but is no
// real image. An existing file is overwritten, and one that cannot be opened is passed over in
// silence.
void touch(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("png");
}

QWidget* capturesCard(const QString& state) {
    auto* stage = new CardStage(kColumn);
    Platform& platform = Platform::current();
    const QString home = platform.paths().home();
    const QString desktop = platform.paths().desktop();
    const QString own = home + QStringLiteral("/capturas-propias");
    // Clears the screenshots an earlier "imports" sample left. The folder goes too, and touch()
    // makes it again when needed.
    QDir(desktop).removeRecursively();
    if (state == QLatin1String("imports")) {
        for (int i = 1; i <= 3; ++i)
            touch(desktop + QStringLiteral("/Captura de pantalla %1.png").arg(i));
    }
    if (state == QLatin1String("environment")) {
        QDir().mkpath(own);
        // Set before the index and the captures are built and removed right after, so the folder
        // applies to this sample and not to later ones in the same process.
        qputenv("ORDIVO_CAPTURES_DIR", own.toUtf8());
    }
    auto index =
        std::make_unique<CaptureIndex>(platform, home + QStringLiteral("/gallery-index.json"));
    auto captures = std::make_unique<Captures>(platform, ScreenshotLocation::forThisSystem(),
                                               *index, FileDates::modified);
    qunsetenv("ORDIVO_CAPTURES_DIR");
    if (state == QLatin1String("imports")) {
        // The folder's path comes from the captures object, so these two files can be made only
        // now. With the three on the desktop that makes five files.
        touch(captures->pendalmarApp() + QStringLiteral("/nota.png"));
        touch(captures->pendalmarApp() + QStringLiteral("/recibo.png"));
    } else {
        // Removes the two files an earlier "imports" sample may have left.
        QDir(captures->pendalmarApp()).removeRecursively();
    }
    if (state == QLatin1String("off")) captures->disable();
    auto* card = new CapturesCard(stage->state(), *captures);
    // Comes after the files are in place and the takeover is on or off, so the card shows that
    // final state.
    card->sync();
    // Handing these over after the card was built on them is fine: only the ownership moves.
    stage->ownCaptures(std::move(index), std::move(captures));
    stage->put(card);
    return stage;
}

QWidget* clipboardCard(const QString& state) {
    auto* stage = new CardStage(kColumn);
    Platform& platform = Platform::current();
    Defaults& defaults = platform.defaults();
    auto* sim = dynamic_cast<sim::SimPlatform*>(&platform);
    // The cast gives null on another platform, and the paste permission is then left alone.
    if (sim) {
        sim->desktop().pasteboard.access = state == QLatin1String("permission-missing")
                                               ? PasteboardAccess::Ask
                                               : PasteboardAccess::AlwaysAllow;
    }
    // The setting outlives the stage, so a value left by "fan-off" is cleared before each sample;
    // with the key gone the card falls back on its default.
    defaults.remove(QStringLiteral("clipDeck"));
    if (state == QLatin1String("fan-off")) defaults.set(QStringLiteral("clipDeck"), false);
    // Belongs to the stage's application state, which the destructor keeps until the card is gone.
    ClipHistory& history = stage->state().clipHistory();
    auto* card = new ClipboardCard(stage->state(), history);
    stage->put(card);
    return stage;
}

}  // namespace

// No builder tests for "default": it is what each card shows when none of its branches apply.
std::vector<View> settingsWorkspaceViews() {
    return {
        {QStringLiteral("settings-workspaces"),
         QStringLiteral("The workspaces card: three workspaces (active, default, fresh) with "
                        "saved apps and a stale layout; the slot applications editor open; the "
                        "entry actions editor open"),
         {QStringLiteral("default"), QStringLiteral("editing"), QStringLiteral("actions")},
         workspacesCard},
        {QStringLiteral("settings-captures"),
         QStringLiteral("The captures card: takeover on, off, with captures to bring in, and "
                        "with a folder from ORDIVO_CAPTURES_DIR"),
         {QStringLiteral("default"), QStringLiteral("off"), QStringLiteral("imports"),
          QStringLiteral("environment")},
         capturesCard},
        {QStringLiteral("settings-clipboard"),
         QStringLiteral("The clipboard card: everything on, the paste permission missing, and "
                        "the fan switched off"),
         {QStringLiteral("default"), QStringLiteral("permission-missing"),
          QStringLiteral("fan-off")},
         clipboardCard},
    };
}

}  // namespace ordivo::gallery
