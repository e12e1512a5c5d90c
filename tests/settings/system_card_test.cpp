/*
 * Drives the system card on a simulated desktop and follows each choice from the widget to the
 * stored setting and on to the feature that obeys it. `open()` launches the state and builds the
 * card on it, so whatever the card should find at its start is set up before that call. A click
 * changes the card and the defaults at once, while features and changes written from outside need
 * `turn()`, and timed behaviour needs `advance()`. The card is built on the state and so has to be
 * destroyed before it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>

#include "agents/mcp_tools.h"
#include "agents/ordivo_mcp.h"
#include "app/app_state_fixture.h"
#include "clipboard/clip_history.h"
#include "menu/key_sounds.h"
#include "menu/onboarding.h"
#include "menu/onboarding_guide.h"
#include "platform/pasteboard.h"
#include "settings/setting_switch.h"
#include "settings/system_card.h"
#include "settings/update_row.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"

namespace ordivo::test {
namespace {

class SystemCardTest : public AppStateTest {
  protected:
    // The state is launched first because the card takes it by reference. The fixture keeps the
    // card; the returned reference ends with the next reset or replacement of `card`.
    SystemCard& open() {
        launchState();
        card = std::make_unique<SystemCard>(*state);
        return *card;
    }
    // The settings observer hears of a change on the next turn.
    void turn() { platform.clock().runPending(); }
    Defaults& defaults() { return platform.defaults(); }
    // Looks an entry up by its visible text, the first match winning; null when the menu has no
    // such entry.
    QAction* dockItem(const QString& label) {
        for (QAction* item : card->dockMenu()->actions()) {
            if (item->text() == label) return item;
        }
        return nullptr;
    }

    // The card would otherwise live until the fixture's destructor, after the base class has
    // already taken the state down.
    void TearDown() override {
        card.reset();
        AppStateTest::TearDown();
    }

    std::unique_ptr<SystemCard> card;
};

TEST_F(SystemCardTest, EachSwitchShowsItsDefaultAndStoresEveryFlip) {
    open();
    struct Case {
        const char* name;
        SettingSwitch* control;
        DefaultsKey<bool> key;
    } cases[] = {
        {"open apps", card->openApps(), Keys::openAppsAtLaunch},
        {"instant desktops", card->instantSpaces(), Keys::instantSpaces},
        {"key sounds", card->keySounds(), Keys::keySounds},
        {"pointer", card->pointer(), Keys::pointer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Nothing has been stored yet, so the switch must show the key's fallback. The click is
        // then checked without a turn: the stored value and the switch both change within the
        // click.
        EXPECT_EQ(c.control->isOn(), c.key.fallback);
        c.control->button()->click();
        EXPECT_EQ(defaults().get(c.key), !c.key.fallback);
        EXPECT_EQ(c.control->isOn(), !c.key.fallback);
        // A change made elsewhere shows too.
        defaults().set(c.key, c.key.fallback);
        turn();
        EXPECT_EQ(c.control->isOn(), c.key.fallback);
    }
}

TEST_F(SystemCardTest, KeySoundsReachThePlayerInOneTurnAndPreviewEachChoice) {
    open();
    KeySounds& sounds = state->keySounds();
    ASSERT_FALSE(sounds.kit().has_value());
    EXPECT_FALSE(card->keySoundRow()->isVisibleTo(card.get()));

    card->keySounds()->button()->click();
    EXPECT_TRUE(card->keySoundRow()->isVisibleTo(card.get()));
    EXPECT_EQ(card->kitPicker()->model().selectedIndex(), 1) << "Táctil";
    // The slider counts in steps of the full volume, so half of `volumeSteps` is a volume of 0.5.
    EXPECT_EQ(card->volume()->value(), SystemCard::volumeSteps / 2);
    turn();
    EXPECT_EQ(sounds.kit(), KeySounds::Kit::tactil);
    EXPECT_GT(sounds.monitorCount(), 0);
    // Read after the turn, once the kit is in place. Each click played moves this index on by one,
    // wrapping at `kVoices`, which lets the test count clicks without hearing them.
    const int voice = sounds.nextVoice();

    card->kitPicker()->cell(2)->click();
    EXPECT_EQ(defaults().get(Keys::keySoundKit), QStringLiteral("clicky"));
    // No turn comes between the press and this check: waiting for the observer would play the
    // preview with the previous kit.
    EXPECT_EQ(sounds.kit(), KeySounds::Kit::clicky) << "loaded for the preview at once";
    EXPECT_EQ(sounds.nextVoice(), (voice + 1) % KeySounds::kVoices) << "one preview click";

    // The slider stops at 0.05 and plays a click for every value it takes.
    card->volume()->setValue(0);
    EXPECT_DOUBLE_EQ(defaults().get(Keys::keySoundVolume), 0.05);
    card->volume()->setValue(800);
    EXPECT_DOUBLE_EQ(defaults().get(Keys::keySoundVolume), 0.8);
    // Three clicks since `voice` was read: one for the kit, one for the slider's lower end and one
    // for 800.
    EXPECT_EQ(sounds.nextVoice(), (voice + 3) % KeySounds::kVoices);

    card->keySounds()->button()->click();
    EXPECT_FALSE(card->keySoundRow()->isVisibleTo(card.get()));
    turn();
    // Hiding the row happens in the click, but the key monitors go only when the observer has
    // heard of the change.
    EXPECT_EQ(sounds.monitorCount(), 0);
    EXPECT_EQ(defaults().get(Keys::keySoundKit), QStringLiteral("clicky")) << "kept while hidden";
}

// The settings observer brings each change to its feature on the next turn.
TEST_F(SystemCardTest, DesktopSwitchingAndTheDockMonitorReachTheirFeaturesInOneTurn) {
    // The second monitor starts at x 1920, right of the first, and is added before the launch.
    // With a single monitor there would be no other bottom edge to bar.
    sim::ScreenSetup right;
    right.name = QStringLiteral("Derecha");
    right.uuid = QStringLiteral("SCREEN-B");
    right.frame = Rect(1920, 0, 1920, 1080);
    desk.addDesktop(desk.addScreen(right),
                    sim::DesktopSetup{2, QStringLiteral("DESK-B-1"), 0, false});
    // Barriers, not a tap, hold the pointer here, as on X11.
    desk.setEventTapsAvailable(false);
    open();
    const std::uint64_t control = ModifierFlag::control;

    card->instantSpaces()->button()->click();
    turn();
    // Both combinations are taken only while the switch is on; a turn after switching off they
    // must be given back.
    EXPECT_EQ(platform.switching().keys, (QList<KeyCombination>{{123, control}, {124, control}}));
    card->instantSpaces()->button()->click();
    turn();
    EXPECT_TRUE(platform.switching().keys.isEmpty());

    dockItem(QStringLiteral("Monitor"))->trigger();
    turn();
    // The barrier lies on the monitor that was not chosen: it runs from x 1920 to 1920 + 1920 - 1
    // = 3839, at y 1078, two short of the height of 1080.
    EXPECT_EQ(desk.pointerBarriers, (QList<PointerBarrier>{{1078, 1920, 3839}}));
    dockItem(QStringLiteral("Cualquier monitor"))->trigger();
    turn();
    EXPECT_TRUE(desk.pointerBarriers.isEmpty());
}

TEST_F(SystemCardTest, AnUnknownKitLeavesThePickerWithoutSelection) {
    platform.defaults().set(Keys::keySounds, true);
    platform.defaults().set(Keys::keySoundKit, QStringLiteral("máquina de escribir"));
    open();
    // The picker shows no choice rather than passing off the default kit as the stored one.
    EXPECT_FALSE(card->kitPicker()->model().selectedIndex().has_value());
}

TEST_F(SystemCardTest, TheDockRowShowsOnlyWhereTheDesktopHasADockAtTheBottom) {
    open();
    EXPECT_TRUE(card->dockRowWidget()->isVisibleTo(card.get()));
    desk.bottomDock = false;
    // The desktop is asked when a card is built, so the change is tested on a new one. The
    // assignment destroys the old card only after the new one exists.
    card = std::make_unique<SystemCard>(*state);
    EXPECT_FALSE(card->dockRowWidget()->isVisibleTo(card.get()));
}

TEST_F(SystemCardTest, TheDockPickerStoresTheMonitorKeyAndSaysWhatFollows) {
    open();
    EXPECT_EQ(card->dockPicker()->text(), QStringLiteral("Cualquier monitor"));
    const QString anywhere = QStringLiteral(
        "Salta al monitor donde empujas el cursor abajo (lo normal del escritorio).");
    EXPECT_EQ(card->dockLabel()->caption(), anywhere);
    const Screen screen = state->screens().constFirst();

    QAction* monitor = dockItem(screen.name);
    ASSERT_NE(monitor, nullptr);
    monitor->trigger();
    // The menu shows the monitor's name, but its key is what gets stored.
    EXPECT_EQ(defaults().get(Keys::dockScreen), screen.key);
    EXPECT_EQ(card->dockPicker()->text(), screen.name);
    EXPECT_EQ(card->dockLabel()->caption(),
              QStringLiteral("No salta de ahí. Si hoy está en otro, empuja el cursor al fondo de "
                             "este una vez."));

    dockItem(QStringLiteral("Cualquier monitor"))->trigger();
    EXPECT_EQ(defaults().get(Keys::dockScreen), QString());
    EXPECT_EQ(card->dockLabel()->caption(), anywhere);

    // A monitor that is not connected stays stored; nothing is picked.
    defaults().set(Keys::dockScreen, QStringLiteral("GONE"));
    // This value was written past the card, so it needs a turn to show; the menu choices above did
    // not.
    turn();
    EXPECT_EQ(card->dockPicker()->text(), QStringLiteral("—"));
    for (QAction* item : card->dockMenu()->actions()) EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(defaults().get(Keys::dockScreen), QStringLiteral("GONE"));
}

TEST_F(SystemCardTest, ARefusedLoginItemPutsTheSwitchBack) {
    open();
    EXPECT_FALSE(card->launchAtLogin()->isOn());
    card->launchAtLogin()->button()->click();
    EXPECT_TRUE(state->launchAtLogin());
    EXPECT_TRUE(card->launchAtLogin()->isOn());
    card->launchAtLogin()->button()->click();
    EXPECT_FALSE(card->launchAtLogin()->isOn());

    // The accepted round trip above shows that the switch works, so the refusal alone explains why
    // it falls back to off here.
    desk.loginItemFails = true;
    card->launchAtLogin()->button()->click();
    EXPECT_FALSE(state->launchAtLogin());
    EXPECT_FALSE(card->launchAtLogin()->isOn());
}

TEST_F(SystemCardTest, TheStartUpCaptionNamesTheDefaultWorkspace) {
    seed({{QStringLiteral("org.a")}, {QStringLiteral("org.b")}});
    open();
    const auto caption = [&] { return card->openApps()->label()->caption(); };
    EXPECT_TRUE(caption().contains(QStringLiteral("abre las apps de W1 que falten")));
    // A rename goes through the state and reaches the caption without a turn.
    state->renameWorkspace(state->library().defaultID, QStringLiteral("Código"));
    EXPECT_TRUE(caption().contains(QStringLiteral("abre las apps de Código que falten")));

    WorkspaceLibrary orphan = state->library();
    // A fresh identifier matches no workspace, which brings out the wording without a name. Only a
    // copy of the library is changed, so the card on screen still says "Código".
    orphan.defaultID = QUuid::createUuid();
    EXPECT_TRUE(SystemCardText::openAppsCaption(orphan).contains(
        QStringLiteral("abre las apps de tu espacio que falten")));
    EXPECT_FALSE(caption().contains(QStringLiteral("Mac")));
}

TEST_F(SystemCardTest, TheWindowManagerLineFollowsWhetherWindowsCanBeArranged) {
    desk.setTrusted(false);
    open();
    EXPECT_EQ(card->permissionBadge()->text(), QStringLiteral("Falta"));
    EXPECT_TRUE(card->permissionLabel()->caption().contains(QStringLiteral("gestor de ventanas")));

    // The application state notices a window manager by itself.
    desk.setTrusted(true);
    // Nothing is pressed here: the second gives the state time for its own check, and the card has
    // to follow it.
    advance(1.0);
    EXPECT_EQ(card->permissionBadge()->text(), QStringLiteral("Listo"));
    EXPECT_EQ(card->permissionLabel()->caption(),
              QStringLiteral("Ordivo puede mover las ventanas de otras apps en este escritorio."));
}

TEST_F(SystemCardTest, TheGuideButtonOpensTheGuideAtItsFirstStep) {
    // Stored before the guide opens, so a guide that merely resumed would stay at step 2 and fail
    // the last check.
    platform.defaults().set(Keys::onboardingStep, 2.0);
    open();
    card->guideButton()->click();
    ASSERT_NE(Onboarding::window(), nullptr);
    EXPECT_TRUE(Onboarding::window()->isVisible());
    EXPECT_EQ(defaults().get(Keys::onboardingStep), 0.0);
}

TEST_F(SystemCardTest, TheAgentDetailsComeWithTheServerAndTheBlockedWordsAreStoredAsTyped) {
    // A state that was never started: no settings observer starts a listener
    // on the machine's own port while the switch is on.
    state = std::make_unique<AppState>();
    card = std::make_unique<SystemCard>(*state);
    EXPECT_FALSE(card->mcpRows()->isVisibleTo(card.get()));
    card->mcpServer()->button()->click();
    EXPECT_TRUE(defaults().get(Keys::mcpServer));
    EXPECT_TRUE(card->mcpRows()->isVisibleTo(card.get()));
    EXPECT_TRUE(card->pointer()->isVisibleTo(card.get())) << "the pointer does not need the server";
    card->mcpServer()->button()->click();
    turn();
    EXPECT_FALSE(card->mcpRows()->isVisibleTo(card.get()));
    EXPECT_TRUE(card->pointer()->isVisibleTo(card.get()));

    // Nothing stored: the field is empty and its placeholder shows the default
    // list that applies. Emptying it again stores nothing, so the default
    // keeps applying; only "nada" blocks nothing.
    QLineEdit* field = card->blockedField();
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(field->placeholderText(), Keys::mcpBlocked.fallback);
    // Typing without Enter or a change of focus is enough: the checks that follow expect the text
    // to be stored already.
    QTest::keyClicks(field, QStringLiteral("Banco"));
    EXPECT_EQ(defaults().get(Keys::mcpBlocked), QStringLiteral("Banco"));
    EXPECT_EQ(MCPTools::blockList(), QStringLiteral("Banco"));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    turn();
    // `value` tells whether anything is stored at all; `get` would return the fallback in either
    // case and hide the difference.
    EXPECT_FALSE(defaults().value(Keys::mcpBlocked.key()).has_value());
    EXPECT_EQ(MCPTools::blockList(), Keys::mcpBlocked.fallback);
    // After the turn the field must stay empty and not fill itself with the default list, which
    // would make it look typed.
    EXPECT_EQ(field->text(), QString());
    QTest::keyClicks(field, QStringLiteral("nada"));
    EXPECT_EQ(MCPTools::blockList(), QString());
}

TEST_F(SystemCardTest, TheCopiedCommandNeverEntersTheClipboardHistory) {
    open();
    ClipHistory& history = state->clipHistory();
    // The history is polling: an ordinary copy is recorded.
    desk.copyFromOtherApp({{PasteboardType::string, QByteArrayLiteral("hola")}});
    advance(0.5);
    // Without this recorded copy the test would prove little, since a history that was not polling
    // would also miss the command.
    ASSERT_EQ(history.items().size(), 1);

    card->copyButton()->click();
    const QString command = OrdivoMCP::shared().claudeCommand();
    EXPECT_TRUE(command.contains(OrdivoMCP::shared().token()));
    EXPECT_EQ(platform.pasteboard().string(), command);
    // The command is on the clipboard as ordinary text, ready to paste; the concealed type beside
    // it marks it as content the history has to leave out.
    EXPECT_TRUE(platform.pasteboard().types().contains(PasteboardType::concealed));
    advance(0.5);
    EXPECT_EQ(history.items().size(), 1);
    for (const Clip& clip : history.items())
        EXPECT_FALSE(clip.text.value_or(QString()).contains(OrdivoMCP::shared().token()));
}

TEST_F(SystemCardTest, CopiadoLastsOneAndAHalfSecondsFromEachPress) {
    open();
    GlassButton* copy = card->copyButton();
    EXPECT_EQ(copy->text(), QStringLiteral("Copiar comando"));
    copy->click();
    EXPECT_EQ(copy->text(), QStringLiteral("Copiado"));
    advance(1.0);
    copy->click();
    // The first press's reset still runs.
    advance(0.6);
    // Now 1.6 seconds after the first press, whose reset was due at 1.5. The second press, at 1.0,
    // does not push it back to 2.5.
    EXPECT_EQ(copy->text(), QStringLiteral("Copiar comando"));
    EXPECT_FALSE(card->copied());
    advance(1.0);
    // At 2.6 the second press's own reset has run too, and finds nothing left to change.
    EXPECT_EQ(copy->text(), QStringLiteral("Copiar comando"));

    // A card closed before its reset is left alone.
    copy->click();
    card.reset();
    // Goes past the 1.5 seconds with the card already destroyed. There is nothing to compare: the
    // pending reset passes by not touching the dead card.
    advance(2.0);
}

TEST_F(SystemCardTest, NoTextNamesAnotherSystem) {
    open();
    QStringList texts;
    // The search goes through all descendants, so the texts of hidden rows count as well.
    for (const QLabel* label : card->findChildren<QLabel*>()) texts.append(label->text());
    for (const QAbstractButton* button : card->findChildren<QAbstractButton*>())
        texts.append(button->text());
    const QString all = texts.join(QLatin1Char('\n'));
    for (const char* word : {"Mac", "Dock", "Finder", "System Settings", "⌘", "⌥", "⌃"})
        EXPECT_FALSE(all.contains(QString::fromUtf8(word))) << word;
    // Guards against passing on an empty list of texts, and shows the shortcut spelled with the
    // key names of a Linux keyboard.
    EXPECT_TRUE(all.contains(QStringLiteral("Señalar con Super+Alt+clic")));
}

}  // namespace
}  // namespace ordivo::test
