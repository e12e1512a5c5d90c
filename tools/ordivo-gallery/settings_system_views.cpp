/*
 * Builds live samples of the excluded applications card, the shortcuts card, the system card and
 * the update row, each on a column painted like the settings window. A builder makes the column,
 * stages its application state or updater, and only then creates the card that reads it. Some of
 * the staging goes into things the whole process shares: the defaults, the application version and
 * the simulated desktop. The system card is therefore cut off from the defaults before its staged
 * values are taken out again, and the sample applications are launched once.
 */
#include "settings_system_views.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "menu/updater.h"
#include "platform/sim/sim_platform.h"
#include "settings/excluded_apps_card.h"
#include "settings/settings_cards.h"
#include "settings/system_card.h"
#include "settings/update_row.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

// The settings window's column: its dark background with the accent glow,
// 552 points of cards inside 24 points of margin. It owns the application
// state the card draws from, so each picture shows its own.
class SettingsColumn final : public QWidget {
  public:
    SettingsColumn() : state_(new AppState) {
        state_->setParent(this);
        setFixedWidth(600);
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(24, 24, 24, 24);
        Look::shared().watch(this);
    }
    AppState& state() { return *state_; }
    void add(QWidget* card) { layout_->addWidget(card); }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF area(rect());
        p.fillRect(area, QColor::fromRgbF(0.035f, 0.04f, 0.065f));
        const Look::Palette& palette = Look::shared().palette();
        // The base colour is opaque and has to go first; the glows blend over it. The accent fades
        // out 520 points from the top left corner, the edge colour 480 points from the bottom
        // right.
        QRadialGradient glow(area.topLeft(), 520);
        glow.setColorAt(0, Theme::withOpacity(palette.accent, 0.22));
        glow.setColorAt(1, Qt::transparent);
        p.fillRect(area, glow);
        QRadialGradient edge(area.bottomRight(), 480);
        edge.setColorAt(0, Theme::withOpacity(palette.edge, 0.10));
        edge.setColorAt(1, Qt::transparent);
        p.fillRect(area, edge);
    }

  private:
    AppState* state_;
    QVBoxLayout* layout_;
};

// Needs the simulated platform to be the current one, as the cast is not checked.
sim::Desktop& desktop() {
    return static_cast<sim::SimPlatform&>(Platform::current()).desktop();
}

// Each monitor gets the same frame at the origin with nothing taken off for a menu bar, so the key
// and the name are what tells two of them apart.
Screen sampleScreen(const QString& key, const QString& name) {
    Screen screen;
    screen.key = key;
    screen.name = name;
    screen.display.frame = Rect(0, 0, 1920, 1080);
    screen.display.visibleFrame = screen.display.frame;
    return screen;
}

// The card keeps what it showed when it was built, whatever the pictures
// staged after it write into the shared settings.
void freeze(QWidget* card) {
    // With no signal and no slot named, disconnect drops every connection from the defaults to
    // that receiver. The search for children goes down through all levels but finds only those
    // that exist now, so call this once the card is fully built.
    Defaults& defaults = Platform::current().defaults();
    QObject::disconnect(&defaults, nullptr, card, nullptr);
    for (QObject* child : card->findChildren<QObject*>())
        QObject::disconnect(&defaults, nullptr, child, nullptr);
}

// A stand-in application icon: the name's initial on a coloured tile.
QIcon tile(const QString& name, const QColor& color) {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 14, 14);
    p.setPen(Qt::white);
    p.setFont(Theme::font(34, QFont::Bold));
    p.drawText(QRectF(0, 0, 64, 64), Qt::AlignCenter, name.left(1));
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

// Installs the application with its icon on the simulated desktop, then launches it from the same
// record, so the installed and the running one agree on id, name and path.
void runApp(const QString& bundle, const QString& name, const QColor& color) {
    sim::InstalledApp installed;
    installed.icon = tile(name, color);
    installed.app.bundleIdentifier = bundle;
    installed.app.name = name;
    installed.app.bundleLocation = QStringLiteral("/opt/apps/%1.app").arg(name);
    desktop().install(installed);
    desktop().launch(installed.app);
}

QWidget* excludedApps(const QString& which) {
    auto* column = new SettingsColumn;
    // The simulated desktop outlives each picture. Without this flag each of the three states
    // would install and launch the four applications again.
    static bool launched = false;
    if (!launched) {
        launched = true;
        runApp(QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"),
               QColor(0xe6, 0x6a, 0x1f));
        runApp(QStringLiteral("org.gnome.TextEditor"), QStringLiteral("Editor de texto"),
               QColor(0x35, 0x84, 0xe4));
        runApp(QStringLiteral("com.spotify.Client"), QStringLiteral("Spotify"),
               QColor(0x1d, 0xb9, 0x54));
        runApp(QStringLiteral("org.gimp.GIMP"), QStringLiteral("GIMP"), QColor(0x7a, 0x6a, 0x53));
    }
    if (which != QLatin1String("empty")) {
        // The last id is not among the applications launched above, so it stands for one that is
        // gone and has no name or icon from there.
        column->state().setExcludedApps({QStringLiteral("com.spotify.Client"),
                                         QStringLiteral("org.gimp.GIMP"),
                                         QStringLiteral("com.example.borrada")});
    }
    auto* card = new ExcludedAppsCard(column->state());
    column->add(card);
    if (which == QLatin1String("menu")) {
        // The menu is a window of its own and would be missing from a picture of the column. It is
        // filled, popped up so that it takes its size, and grabbed into a label that goes under
        // the card.
        QMenu* menu = card->addMenu();
        card->fillMenu();
        menu->popup(QPoint(0, 0));
        // Highlights the first entry as if the pointer were on it; an empty menu has no first
        // entry to take.
        if (!menu->actions().isEmpty()) menu->setActiveAction(menu->actions().constFirst());
        auto* picture = new QLabel;
        picture->setPixmap(menu->grab());
        menu->hide();
        column->add(picture);
    }
    return column;
}

QWidget* shortcuts(const QString&) {
    auto* column = new SettingsColumn;
    column->add(makeShortcutsCard(column->state()));
    return column;
}

QWidget* system(const QString& which) {
    // updateRow() sets another version for the whole process, so it is set here on each run and
    // the order of the pictures does not matter.
    QCoreApplication::setApplicationVersion(QStringLiteral(ORDIVO_VERSION));
    auto* column = new SettingsColumn;
    AppState& state = column->state();
    // The key "WIDE" is the one stored below as the Dock's monitor when everything is on.
    state.setScreens({sampleScreen(QStringLiteral("LAPTOP"), QStringLiteral("Pantalla integrada")),
                      sampleScreen(QStringLiteral("WIDE"), QStringLiteral("Monitor externo"))});
    WorkspaceLibrary library;
    library.items = {Workspace::fresh(QStringLiteral("Código"))};
    // Both ids have to name a workspace in the list; here the only one is active and default at
    // once.
    library.activeID = library.defaultID = library.items.constFirst().id;
    state.setLibrary(library);
    state.setAxTrusted(which != QLatin1String("no-window-manager"));
    Defaults& defaults = Platform::current().defaults();
    // The other two states write their values as off too, so nothing left in the defaults can show
    // through.
    const bool on = which == QLatin1String("all-on");
    defaults.set(Keys::keySounds, on);
    defaults.set(Keys::mcpServer, on);
    defaults.set(Keys::instantSpaces, on);
    defaults.set(Keys::dockScreen, on ? QStringLiteral("WIDE") : QString());
    defaults.set(Keys::keySoundKit, on ? QStringLiteral("clicky") : QStringLiteral("tactil"));
    auto* card = new SystemCard(state);
    // Must come before the removals below: a card still listening would hear of them and could
    // change what it shows.
    freeze(card);
    // Shows the button as it looks after a copy, without pressing it.
    if (on) card->copyButton()->setText(QStringLiteral("Copiado"));
    // Takes the staged keys out altogether; values they held before this call are not put back.
    for (const auto& key : {Keys::keySounds, Keys::mcpServer, Keys::instantSpaces})
        defaults.remove(key.key());
    defaults.remove(Keys::dockScreen.key());
    defaults.remove(Keys::keySoundKit.key());
    column->add(card);
    return column;
}

// An updater that shows a chosen state without a network.
class StagedUpdater final : public Updater {
  public:
    using Updater::setAvailable;
    using Updater::setLastCheck;
    using Updater::setPhase;
    using Updater::Updater;
};

QWidget* updateRow(const QString& which) {
    QCoreApplication::setApplicationVersion(QStringLiteral("1.3.2"));
    auto* column = new SettingsColumn;
    // The column is its parent, so the updater lives on after this function returns, while the row
    // still refers to it.
    auto* updater = new StagedUpdater(column);
    using Kind = Updater::Phase::Kind;
    const Updater::Release release{QStringLiteral("1.4.0"), {}, {}, {}};
    if (which == QLatin1String("checking")) updater->setPhase({Kind::checking, {}});
    if (which == QLatin1String("up-to-date"))
        updater->setLastCheck(QDateTime(QDate(2026, 12, 17), QTime(9, 41)));
    // These tests are not a chain, since a state may need two of them: "downloading" and "failed"
    // first get a release on offer and then their phase. "idle" matches none and shows the updater
    // as built.
    if (which == QLatin1String("available") || which == QLatin1String("downloading") ||
        which == QLatin1String("failed"))
        updater->setAvailable(release);
    if (which == QLatin1String("downloading")) updater->setPhase({Kind::downloading, {}});
    if (which == QLatin1String("failed"))
        updater->setPhase({Kind::failed, QStringLiteral("la firma no coincide")});
    auto* card = new Card(QStringLiteral("Sistema"), std::nullopt);
    card->addRow(new UpdateRow(*updater));
    column->add(card);
    return column;
}

}  // namespace

// The builders compare these state names as plain text. A name that no branch knows raises no
// error and gives the unstaged card, which is what "idle", "some" and "plain" rely on.
std::vector<View> settingsSystemViews() {
    return {
        {QStringLiteral("settings-excluded-apps"),
         QStringLiteral("ExcludedAppsCard: the list, a deleted app by its id, the add menu"),
         {QStringLiteral("empty"), QStringLiteral("some"), QStringLiteral("menu")},
         excludedApps},
        {QStringLiteral("settings-shortcuts"),
         QStringLiteral("ShortcutsCard: every gesture with its key caps"),
         {QStringLiteral("plain")},
         shortcuts},
        {QStringLiteral("settings-system"),
         QStringLiteral("SystemCard: the defaults, everything on, no window manager"),
         {QStringLiteral("defaults"), QStringLiteral("all-on"),
          QStringLiteral("no-window-manager")},
         system},
        {QStringLiteral("settings-update-row"),
         QStringLiteral("UpdateRow in the system card, per updater state"),
         {QStringLiteral("idle"), QStringLiteral("checking"), QStringLiteral("up-to-date"),
          QStringLiteral("available"), QStringLiteral("downloading"), QStringLiteral("failed")},
         updateRow},
    };
}

}  // namespace ordivo::gallery
