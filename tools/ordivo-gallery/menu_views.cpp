/*
 * Shows the menu panel over an application state filled with sample workspaces and monitors. The
 * state name decides the inputs and not the panel's own look: how many screens and workspaces
 * there are, whether the permission is granted, and which updater the panel is given. All of that
 * is in place before the panel is built, and it stays alive until the panel is gone.
 */
#include "menu_views.h"

#include <QVBoxLayout>
#include <memory>

#include "app/app_state.h"
#include "menu/menu_panel.h"
#include "menu/updater.h"
#include "sample_screens.h"

namespace ordivo::gallery {

namespace {

// An updater that has found a release, as a check would leave it.
class FoundUpdater final : public Updater {
  public:
    FoundUpdater() {
        setAvailable(Release{QStringLiteral("1.4.0"),
                             {},
                             {},
                             QStringLiteral("Cintas más suaves al desplazarse y un cajón que "
                                            "recuerda su borde.")});
    }
};

// The workspaces a user might have after a few days: the first is the
// default, the active one is `active`.
WorkspaceLibrary sampleLibrary(const QList<Screen>& screens, const QStringList& names, int active) {
    // Needs at least one screen and one name, and `active` must be a valid index into `names`.
    // Screens after the second are ignored.
    const QStringList editor = {QStringLiteral("org.gnome.TextEditor")};
    const QStringList browser = {QStringLiteral("org.mozilla.firefox")};
    const QStringList terminal = {QStringLiteral("com.mitchellh.ghostty")};
    WorkspaceLibrary library;
    for (qsizetype n = 0; n < names.size(); ++n) {
        Workspace workspace = Workspace::fresh(names[n]);
        ScreenLayout laptop;
        laptop.screenKey = screens[0].layoutKey();
        // Slots are fractions of the screen as x, y, width and height: a left column of 0.62 and a
        // right one of 0.38 cut in two halves. The left app alternates, so neighbouring workspaces
        // differ: editor for the first, browser for the second.
        laptop.slots = {sampleSlot(Rect(0, 0, 0.62, 1), n % 2 ? browser : editor),
                        sampleSlot(Rect(0.62, 0, 0.38, 0.5), terminal),
                        sampleSlot(Rect(0.62, 0.5, 0.38, 0.5), {})};
        workspace.screens.append(laptop);
        if (screens.size() > 1) {
            ScreenLayout wide;
            wide.screenKey = screens[1].layoutKey();
            wide.slots = {sampleSlot(Rect(0, 0, 1.0 / 3, 1), browser),
                          sampleSlot(Rect(1.0 / 3, 0, 1.0 / 3, 1), editor),
                          sampleSlot(Rect(2.0 / 3, 0, 1.0 / 3, 1), {})};
            workspace.screens.append(wide);
        }
        library.items.append(workspace);
    }
    // The ids are read from the finished items, so they always name workspaces in the library.
    // With four names and `active` 1, "Principal" is the default and "Código" the active one.
    library.defaultID = library.items.constFirst().id;
    library.activeID = library.items.at(active).id;
    return library;
}

// The panel over its own application state, which it outlives by nothing.
class PanelStage final : public QWidget {
  public:
    explicit PanelStage(const QString& state) : state_(std::make_unique<AppState>()) {
        const bool several = state != QLatin1String("one-workspace");
        QList<Screen> screens = {sampleScreen(QStringLiteral("LAPTOP"),
                                              QStringLiteral("Pantalla integrada"),
                                              Rect(0, 0, 1512, 982), 33)};
        // The external monitor begins at x 1512, exactly where the laptop's width ends, so the two
        // touch without overlapping.
        if (several)
            screens.append(sampleScreen(QStringLiteral("WIDE"), QStringLiteral("Monitor externo"),
                                        Rect(1512, 0, 2560, 1440), 0));
        const QStringList names =
            several ? QStringList{QStringLiteral("Principal"), QStringLiteral("Código"),
                                  QStringLiteral("Diseño"), QStringLiteral("Reuniones")}
                    : QStringList{QStringLiteral("Principal")};
        state_->setScreens(screens);
        state_->setLibrary(sampleLibrary(screens, names, several ? 1 : 0));
        state_->setAxTrusted(state != QLatin1String("no-permission"));
        // Made before the panel, which is handed this updater if there is one and the application
        // state's own otherwise.
        if (state == QLatin1String("update")) updater_ = std::make_unique<FoundUpdater>();
        panel_ = new MenuPanel(*state_, updater_ ? *updater_ : state_->updater(), {});
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel_);
        setAttribute(Qt::WA_TranslucentBackground);
    }
    // Members are destroyed before QWidget deletes its children, so leaving the panel to its
    // parent would let it outlive the state and updater it was given. Deleting it here also
    // removes it from the parent, so it is not deleted twice.
    ~PanelStage() override { delete panel_; }

  private:
    std::unique_ptr<AppState> state_;
    std::unique_ptr<Updater> updater_;
    MenuPanel* panel_;
};

}  // namespace

std::vector<View> menuViews() {
    return {
        {QStringLiteral("menu-panel"),
         QStringLiteral("MenuPanel: header, cards, workspace chips, monitors, arrange, footer"),
         {QStringLiteral("one-workspace"), QStringLiteral("several-workspaces"),
          QStringLiteral("update"), QStringLiteral("no-permission")},
         [](const QString& state) { return new PanelStage(state); }},
    };
}

}  // namespace ordivo::gallery
