#include "menu/menu_panel.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include "app/app_state_fixture.h"
#include "app/entry/ordivo_app.h"
#include "app/panels/floating_panel.h"
#include "menu/menu_panel_model.h"
#include "menu/menu_panel_parts.h"
#include "menu/updater.h"
#include "platform/defaults.h"
#include "style/key_caps.h"
#include "style/theme.h"

namespace ordivo::test {
namespace {

// An updater whose release the test sets, as a check would.
class FoundUpdater final : public Updater {
  public:
    using Updater::setAvailable;
};

Screen screenOf(const QString& key, const Rect& visible, std::optional<QString> space) {
    Screen screen;
    screen.key = key;
    screen.name = QStringLiteral("Pantalla ") + key;
    screen.display.frame = visible;
    screen.display.visibleFrame = visible;
    screen.space = std::move(space);
    return screen;
}

TEST(MenuPanelModelTest, TrustDecidesHeaderCardAndArrange) {
    const MenuPanelModel::Status granted = MenuPanelModel::status(true);
    EXPECT_EQ(granted.text, QStringLiteral("Tus ventanas, en orden"));
    EXPECT_EQ(granted.dot, MenuPanelModel::grantedGreen());
    EXPECT_FALSE(MenuPanelModel::showsPermissionCard(true));
    EXPECT_TRUE(MenuPanelModel::arrangeEnabled(true));

    const MenuPanelModel::Status missing = MenuPanelModel::status(false);
    EXPECT_EQ(missing.text, QStringLiteral("Falta un gestor de ventanas"));
    EXPECT_EQ(missing.dot, Theme::warning());
    EXPECT_TRUE(MenuPanelModel::showsPermissionCard(false));
    EXPECT_FALSE(MenuPanelModel::arrangeEnabled(false));
}

// Each monitor shows the active workspace's layout stored under its layout
// key (screen key and desktop), at its visible frame's aspect ratio.
TEST(MenuPanelModelTest, MonitorsShowTheLayoutOfTheirDesktop) {
    Workspace workspace = Workspace::fresh();
    ScreenLayout onDesk;
    onDesk.screenKey = QStringLiteral("A@D1");
    Slot withApps = Slot::fresh(Rect(0, 0, 0.5, 1));
    withApps.apps = {QStringLiteral("com.example.editor")};
    onDesk.slots = {withApps, Slot::fresh(Rect(0.5, 0, 0.5, 1))};
    ScreenLayout bare;
    bare.screenKey = QStringLiteral("B");
    bare.slots = {Slot::fresh(Rect(0, 0, 1, 1))};
    workspace.screens = {onDesk, bare};

    const QList<Screen> screens = {
        screenOf(QStringLiteral("A"), Rect(0, 0, 1600, 1000), QStringLiteral("D1")),
        // Its layout waits under the bare key, but it shows a known desktop.
        screenOf(QStringLiteral("B"), Rect(1600, 0, 1000, 1000), QStringLiteral("D2")),
        // Desktop unknown: the bare key.
        screenOf(QStringLiteral("B"), Rect(2600, 0, 800, 1000), std::nullopt),
        screenOf(QStringLiteral("C"), Rect(3400, 0, 300, 0.5), std::nullopt),
    };
    const QList<MenuPanelModel::Monitor> monitors = MenuPanelModel::monitors(workspace, screens);
    ASSERT_EQ(monitors.size(), 4);
    EXPECT_EQ(monitors[0].key, QStringLiteral("A"));
    EXPECT_EQ(monitors[0].name, QStringLiteral("Pantalla A"));
    EXPECT_EQ(monitors[0].size, QSizeF(64, 40));
    ASSERT_EQ(monitors[0].slots.size(), 2u);
    EXPECT_EQ(monitors[0].slots[0].rect, Rect(0, 0, 0.5, 1));
    EXPECT_TRUE(monitors[0].slots[0].hasApps);
    EXPECT_FALSE(monitors[0].slots[1].hasApps);
    EXPECT_TRUE(monitors[1].slots.empty());
    EXPECT_EQ(monitors[1].size, QSizeF(40, 40));
    EXPECT_EQ(monitors[2].slots.size(), 1u);
    EXPECT_EQ(monitors[2].size, QSizeF(32, 40));
    // A visible height of 1 point or less counts as 1.
    EXPECT_EQ(monitors[3].size, QSizeF(40 * 300, 40));
}

TEST(MenuPanelModelTest, TogglesShowTheStoredSettings) {
    sim::SimPlatform platform;
    Defaults& defaults = platform.defaults();
    // Never written: key sounds off, the clipboard history on.
    EXPECT_FALSE(MenuPanelModel::keySounds(defaults));
    EXPECT_TRUE(MenuPanelModel::clipHistory(defaults));
    EXPECT_EQ(MenuPanelModel::keySoundsToggle(false),
              (MenuPanelModel::Toggle{QStringLiteral("keyboard"),
                                      QStringLiteral("Prender el sonido de las teclas")}));
    EXPECT_EQ(MenuPanelModel::keySoundsToggle(true),
              (MenuPanelModel::Toggle{QStringLiteral("keyboard.fill"),
                                      QStringLiteral("Apagar el sonido de las teclas")}));
    EXPECT_EQ(MenuPanelModel::clipHistoryToggle(true),
              (MenuPanelModel::Toggle{QStringLiteral("list.clipboard.fill"),
                                      QStringLiteral("Pausar el historial del portapapeles")}));
    EXPECT_EQ(MenuPanelModel::clipHistoryToggle(false),
              (MenuPanelModel::Toggle{QStringLiteral("list.clipboard"),
                                      QStringLiteral("Volver a guardar lo que copias")}));

    // A value of the wrong type reads as the default; a press stores the negation.
    defaults.set(QStringLiteral("clipHistory"), QJsonValue(QStringLiteral("sí")));
    EXPECT_TRUE(MenuPanelModel::clipHistory(defaults));
    MenuPanelModel::flipClipHistory(defaults);
    EXPECT_EQ(defaults.value(QStringLiteral("clipHistory")), QJsonValue(false));
    MenuPanelModel::flipKeySounds(defaults);
    MenuPanelModel::flipKeySounds(defaults);
    EXPECT_EQ(defaults.value(QStringLiteral("keySounds")), QJsonValue(false));
}

// The warning tint reads across the whole card, not only as a glow in its
// corner: sampled in the padding, clear of the text, on black.
TEST(PermissionCardTest, TheWarningTintShowsAcrossTheCard) {
    sim::SimPlatform platform;
    PermissionCard card;
    card.resize(324,
                card.heightForWidth(324) > 0 ? card.heightForWidth(324) : card.sizeHint().height());
    QImage picture(card.size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::black);
    card.render(&picture);
    const auto warmth = [&](QPoint at) {
        const QColor c = picture.pixelColor(at);
        return (c.red() + c.green()) / 2 - c.blue();
    };
    const int w = card.width(), h = card.height();
    for (const QPoint at : {QPoint(w / 2, h - 7), QPoint(w - 10, h - 10), QPoint(w - 10, h / 2)})
        EXPECT_GE(warmth(at), 8) << at.x() << "," << at.y();
    EXPECT_GE(warmth(QPoint(w / 2, 7)), 14);
}

void finish(QVariantAnimation& animation) {
    animation.setCurrentTime(animation.totalDuration());
}

// Without the permission: the warning, the card that asks for it and a
// disabled arrange button; when the permission arrives they change together
// and the card leaves.
TEST_F(AppStateTest, PanelFollowsThePermission) {
    desk.setTrusted(false);
    launchState();
    MenuPanel panel(*state, {});
    EXPECT_EQ(panel.statusText(), QStringLiteral("Falta un gestor de ventanas"));
    EXPECT_EQ(panel.statusDot()->color(), Theme::warning());
    EXPECT_TRUE(panel.permissionReveal()->shown());
    EXPECT_FALSE(panel.arrangeButton()->isEnabled());
    const int tall = panel.sizeHint().height();

    // Nothing to grant here: the card says what is missing and has nothing
    // to press.
    const QList<QLabel*> lines = panel.permissionCard()->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.front()->text(), MenuPanelModel::permissionText());
    EXPECT_TRUE(panel.permissionCard()->findChildren<QAbstractButton*>().isEmpty());

    desk.setTrusted(true);
    advance(1);
    EXPECT_EQ(panel.statusText(), QStringLiteral("Tus ventanas, en orden"));
    EXPECT_TRUE(panel.arrangeButton()->isEnabled());
    EXPECT_FALSE(panel.permissionReveal()->shown());
    // The card and the dot glide over with the organic motion.
    EXPECT_EQ(panel.permissionReveal()->transition().duration(),
              Theme::Motion::organic().durationMs);
    finish(panel.permissionReveal()->transition());
    finish(panel.statusDot()->transition());
    EXPECT_EQ(panel.statusDot()->color(), MenuPanelModel::grantedGreen());
    EXPECT_TRUE(panel.permissionReveal()->isHidden());
    EXPECT_LT(panel.sizeHint().height(), tall);
}

// What the panel says is true on this desktop, and nothing stands in for
// features that are not there yet.
TEST_F(AppStateTest, PanelSpeaksOfThisDesktopOnly) {
    desk.setTrusted(false);
    launchState();
    MenuPanel panel(*state, {});
    for (const QLabel* label : panel.findChildren<QLabel*>()) {
        for (const char* word : {"macOS", "Mac ", "Accesibilidad", "todavía no"})
            EXPECT_FALSE(label->text().contains(QLatin1String(word)))
                << label->text().toStdString();
    }
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("focusMenuRow")), nullptr);
}

TEST_F(AppStateTest, UpdateCardOnlyWhileAReleaseWaits) {
    launchState();
    FoundUpdater updater;
    MenuPanel panel(*state, updater, {});
    EXPECT_FALSE(panel.updateReveal()->shown());
    updater.setAvailable(Updater::Release{QStringLiteral("2.0"), {}, {}, {}});
    EXPECT_TRUE(panel.updateReveal()->shown());
    updater.setAvailable(std::nullopt);
    EXPECT_FALSE(panel.updateReveal()->shown());
}

TEST_F(AppStateTest, ArrangeEntersTheWindowsModeOnce) {
    launchState();
    MenuPanel panel(*state, {});
    QSignalSpy done(&panel, &MenuPanel::doneWithPanel);
    QSignalSpy modes(state.get(), &AppState::modeChanged);
    ASSERT_TRUE(panel.arrangeButton()->isEnabled());
    EXPECT_EQ(panel.arrangeButton()->keyCaps()->keys(),
              (QStringList{QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("G")}));
    QTest::mouseClick(panel.arrangeButton(), Qt::LeftButton);
    EXPECT_EQ(state->mode(), AppState::Mode::windows);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(done.count(), 1);
    QTest::mouseClick(panel.arrangeButton(), Qt::LeftButton);
    EXPECT_EQ(modes.count(), 1) << "already in the windows mode: nothing else happens";
}

TEST_F(AppStateTest, FooterWritesTheSettingsAndOpensSettings) {
    launchState();
    int opened = 0;
    MenuPanel panel(*state, [&] { ++opened; });
    EXPECT_EQ(panel.keySoundsButton()->symbol(), QStringLiteral("keyboard"));
    EXPECT_EQ(panel.clipHistoryButton()->symbol(), QStringLiteral("list.clipboard.fill"));

    QTest::mouseClick(panel.keySoundsButton(), Qt::LeftButton);
    QTest::mouseClick(panel.clipHistoryButton(), Qt::LeftButton);
    EXPECT_TRUE(platform.defaults().readBool(QStringLiteral("keySounds")).value);
    EXPECT_FALSE(platform.defaults().readBool(QStringLiteral("clipHistory")).value);
    EXPECT_EQ(panel.keySoundsButton()->symbol(), QStringLiteral("keyboard.fill"));
    EXPECT_EQ(panel.keySoundsButton()->toolTip(), QStringLiteral("Apagar el sonido de las teclas"));
    EXPECT_EQ(panel.clipHistoryButton()->toolTip(),
              QStringLiteral("Volver a guardar lo que copias"));

    // A change made elsewhere (the settings window) shows too.
    platform.defaults().set(QStringLiteral("keySounds"), false);
    platform.clock().runPending();
    EXPECT_EQ(panel.keySoundsButton()->symbol(), QStringLiteral("keyboard"));

    QTest::mouseClick(panel.settingsButton(), Qt::LeftButton);
    EXPECT_EQ(opened, 1);
}

// The panel the status item opens closes, as a menu does, on a click
// elsewhere, and when the user goes on to the edit mode; a click on the panel
// or on the item itself leaves that to them.
TEST_F(AppStateTest, OpenPanelClosesOnAClickElsewhere) {
    launchState();
    OrdivoApp entry(*state, {QStringLiteral("ordivo")});
    auto* host = static_cast<FloatingPanel*>(entry.menuPanel());
    entry.toggleMenuPanel();
    ASSERT_TRUE(host->isVisible());
    const Rect frame = host->frame();
    EXPECT_EQ(frame.width(), MenuPanel::panelWidth);

    desk.injectMouse(EventType::LeftMouseDown, Point{frame.midX(), frame.midY()});
    advance(0.1);
    EXPECT_TRUE(host->isVisible()) << "a click on the panel";
    desk.injectMouse(EventType::LeftMouseDown, Point{frame.minX() - 40, frame.minY() + 10});
    advance(0.1);
    EXPECT_FALSE(host->isVisible()) << "a click elsewhere";

    entry.toggleMenuPanel();
    auto* panel = static_cast<MenuPanel*>(host->contentView()->rootView());
    QTest::mouseClick(panel->arrangeButton(), Qt::LeftButton);
    EXPECT_FALSE(host->isVisible()) << "the edit mode takes over the screen";
}

}  // namespace
}  // namespace ordivo::test
