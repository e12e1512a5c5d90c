/*
 * Draws the settings window and two of its cards as still pictures. Each builder makes what it
 * needs on the stack, puts the view or card over it and passes it to picture(), which lays it out
 * off screen and grabs it into a label before those locals are destroyed. The look and the
 * defaults belong to the whole process, so what the appearance card stages there is undone after
 * the grab.
 */
#include "settings_views.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <memory>

#include "app/app_state.h"
#include "app/defaults_keys.h"
#include "platform/platform.h"
#include "sample_screens.h"
#include "settings/appearance_card.h"
#include "settings/monitors_card.h"
#include "settings/settings_view.h"
#include "style/look.h"

namespace ordivo::gallery {

namespace {

// A laptop with a three-slot grid, and, with `monitors` above 1, a wide
// monitor as a strip and a portrait one with a grid of two and no apps.
void stageMonitors(AppState& state, int monitors, bool trusted) {
    const QStringList editor = {QStringLiteral("org.gnome.TextEditor")};
    const QStringList browser = {QStringLiteral("org.mozilla.firefox")};
    const QStringList terminal = {QStringLiteral("com.mitchellh.ghostty")};
    // The laptop's last argument takes 33 points off its visible height, 982 to 949; the other two
    // monitors keep theirs whole.
    QList<Screen> screens = {sampleScreen(
        QStringLiteral("LAPTOP"), QStringLiteral("Pantalla integrada"), Rect(0, 0, 1512, 982), 33)};
    if (monitors > 1) {
        // The monitors stand side by side without overlap: the wide one runs from 1512 to 4072,
        // where the portrait one starts.
        screens.append(sampleScreen(QStringLiteral("WIDE"), QStringLiteral("Monitor externo"),
                                    Rect(1512, 0, 2560, 1440), 0));
        screens.append(sampleScreen(QStringLiteral("TALL"), QStringLiteral("Monitor vertical"),
                                    Rect(4072, 0, 1080, 1920), 0));
    }
    Workspace workspace = Workspace::fresh(QStringLiteral("Principal"));
    ScreenLayout laptop;
    // A layout finds its monitor by this key and not by its place in the list, so it is taken from
    // the screen itself.
    laptop.screenKey = screens[0].layoutKey();
    // Slots are fractions of the screen: 0.62 and 0.38 fill the width, and two halves fill the
    // right column's height. The last slot has no applications.
    laptop.slots = {sampleSlot(Rect(0, 0, 0.62, 1), editor + browser),
                    sampleSlot(Rect(0.62, 0, 0.38, 0.5), terminal),
                    sampleSlot(Rect(0.62, 0.5, 0.38, 0.5), {})};
    workspace.screens.append(laptop);
    if (monitors > 1) {
        ScreenLayout wide;
        wide.screenKey = screens[1].layoutKey();
        wide.slots = {sampleSlot(Rect(0, 0, 1, 1), browser + editor + terminal)};
        // Called once the slot and its three applications are in place, so the strip is made from
        // them.
        wide.makeStrip();
        ScreenLayout tall;
        tall.screenKey = screens[2].layoutKey();
        tall.slots = {sampleSlot(Rect(0, 0, 1, 0.5), {}), sampleSlot(Rect(0, 0.5, 1, 0.5), {})};
        workspace.screens += {wide, tall};
    }
    WorkspaceLibrary library;
    library.items = {workspace};
    library.activeID = library.defaultID = workspace.id;
    state.setScreens(screens);
    state.setLibrary(library);
    state.setAxTrusted(trusted);
}

// Shows the widget off screen, lets it lay out, and keeps its picture: the
// widget reads a state that only lives while it is drawn.
QWidget* picture(QWidget& widget, const std::function<void()>& before = {}) {
    // Has to be set before show(): the widget then goes through layout and polish as a shown one
    // does, with no window on the screen.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    QCoreApplication::processEvents();
    // The first round of events settles the sizes `before` may read, such as a scroll bar's range,
    // and the second carries out what it changed. An empty function would throw if called, hence
    // the test.
    if (before) before();
    QCoreApplication::processEvents();
    auto* label = new QLabel;
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setPixmap(widget.grab());
    return label;
}

// A card on the settings window's own background, as the column shows it.
class Backdrop final : public QWidget {
  public:
    // The layout makes the card a child of the backdrop, so callers hand over a new card and never
    // delete it. It gets the window's width less a margin on each side.
    explicit Backdrop(QWidget* card) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(SettingsView::margin, SettingsView::margin, SettingsView::margin,
                                   SettingsView::margin);
        layout->addWidget(card);
        setFixedWidth(SettingsView::contentSize.width());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QRectF r(rect());
        const Look::Palette& palette = Look::shared().palette();
        // The base colour goes down first and the two glows blend over it.
        p.fillRect(r, SettingsView::baseColor());
        p.fillRect(r, SettingsView::accentGlow(r, palette));
        p.fillRect(r, SettingsView::edgeGlow(r, palette));
    }
};

// Sets the look and the gap for one picture and puts them back after it.
class Choices {
  public:
    // The old accent and glass are read in the initialisers, before the body sets the new ones.
    // Leaving out `gap` keeps the stored gap as it is.
    Choices(const QString& accent, double glass, std::optional<double> gap)
        : accent_(Look::shared().accentID()), glass_(Look::shared().glass()) {
        Defaults& defaults = Platform::current().defaults();
        // Stays empty when nothing is stored, so that the destructor removes the key again and
        // does not fix a value that nobody had chosen.
        gap_ = defaults.value(Keys::gap.key());
        Look::shared().setAccentID(accent);
        Look::shared().setGlass(glass);
        // A gap of 0.0 still counts as given and is written; only an empty optional is skipped.
        if (gap) defaults.set(Keys::gap, *gap);
    }
    ~Choices() {
        Look::shared().setAccentID(accent_);
        Look::shared().setGlass(glass_);
        Defaults& defaults = Platform::current().defaults();
        if (gap_) {
            defaults.set(Keys::gap.key(), *gap_);
        } else {
            defaults.remove(Keys::gap.key());
        }
    }

  private:
    QString accent_;
    double glass_;
    std::optional<QJsonValue> gap_;
};

QWidget* window(const QString& state) {
    AppState app;
    // Any number above 1 stages all three monitors, so this 2 gives the same desktop as the 3 in
    // monitorsCard().
    stageMonitors(app, 2, true);
    SettingsView view(app);
    // The function may hold references to `view` and `state` because picture() calls it before
    // returning.
    return picture(view, [&] {
        if (state == QLatin1String("abajo")) {
            // The maximum is known only after the layout has run, which picture() has seen to by
            // now.
            QScrollBar* bar = view.scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
        } else if (state == QLatin1String("entero")) {
            // The whole column at once, as scrolling shows it page by page.
            QWidget* column = view.scrollArea()->widget();
            // The view's height less the viewport's is what surrounds the scrolled column. Adding
            // it to the column's own height leaves nothing to scroll: a column of 1800 in a view
            // of 700 with a viewport of 660 needs 1840.
            view.resize(view.width(), column->minimumSizeHint().height() + view.height() -
                                          view.scrollArea()->viewport()->height());
            QCoreApplication::processEvents();
        }
    });
}

QWidget* monitorsCard(const QString& state) {
    AppState app;
    // "tres-monitores" and "sin-permiso" stage the same three monitors and differ only in the
    // permission.
    stageMonitors(app, state == QLatin1String("un-monitor") ? 1 : 3,
                  state != QLatin1String("sin-permiso"));
    // Declared after the state the card reads, so it is destroyed before it.
    Backdrop backdrop(new MonitorsSettingsCard(app));
    return picture(backdrop);
}

QWidget* appearanceCard(const QString& state) {
    // Held at this level and not inside the branches, so the old look comes back at the return,
    // after the grab. It stays empty for the states that change neither look nor gap.
    std::unique_ptr<Choices> choices;
    if (state == QLatin1String("grafito")) {
        choices = std::make_unique<Choices>(QStringLiteral("graphite"), 0.74, 20.0);
    } else if (state == QLatin1String("sin-separacion")) {
        choices = std::make_unique<Choices>(QStringLiteral("green"), 0.56, 0.0);
    }
    // These two switches are outside what Choices puts back, so they are removed by hand below.
    if (state == QLatin1String("interruptores")) {
        Platform::current().defaults().set(Keys::altTab, false);
        Platform::current().defaults().set(Keys::drawerEdge, false);
    }
    Backdrop backdrop(new AppearanceSettingsCard);
    QWidget* shot = picture(backdrop);
    // The shot is already pixels and cannot change with this. The removal runs for every state,
    // and on keys that were not set too.
    Platform::current().defaults().remove(Keys::altTab.key());
    Platform::current().defaults().remove(Keys::drawerEdge.key());
    return shot;
}

}  // namespace

// Each state name is compared as text in its builder; "arriba", "tres-monitores" and "por-defecto"
// match no branch and show the plain staging.
std::vector<View> settingsViews() {
    return {
        {QStringLiteral("settings"),
         QStringLiteral("SettingsView: the whole window, at the top, scrolled to the bottom, and "
                        "its whole column at once"),
         {QStringLiteral("arriba"), QStringLiteral("abajo"), QStringLiteral("entero")},
         window},
        {QStringLiteral("settings-monitors"),
         QStringLiteral("Monitors card: one monitor; three with a strip; without permission"),
         {QStringLiteral("un-monitor"), QStringLiteral("tres-monitores"),
          QStringLiteral("sin-permiso")},
         monitorsCard},
        {QStringLiteral("settings-appearance"),
         QStringLiteral("Appearance card: defaults; graphite, glass changed, gap 20; gap 0; "
                        "two switches off"),
         {QStringLiteral("por-defecto"), QStringLiteral("grafito"),
          QStringLiteral("sin-separacion"), QStringLiteral("interruptores")},
         appearanceCard},
    };
}

}  // namespace ordivo::gallery
