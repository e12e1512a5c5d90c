// The settings window: one window per run, opened in front again instead of
// a second copy, closed by Escape; its column, its version pill and its
// background that follows the accent palette.
#include "settings/settings_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/app_state_fixture.h"
#include "app/defaults_keys.h"
#include "app/entry/ordivo_app.h"
#include "platform/platform.h"
#include "settings/appearance_card.h"
#include "settings/monitors_card.h"
#include "settings/setting_slider.h"
#include "settings/setting_switch.h"
#include "settings/settings_controls.h"
#include "settings/settings_view.h"
#include "settings/system_card.h"
#include "settings/workspaces_card.h"
#include "style/look.h"

namespace ordivo::test {
namespace {

class SettingsWindowTest : public AppStateTest {
  protected:
    QList<QWidget*> settingsWindows() const {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QStringLiteral("Ajustes")) out.append(w);
        return out;
    }
    SettingsView* view() const { return SettingsWindow::window()->findChild<SettingsView*>(); }
};

TEST_F(SettingsWindowTest, AjustesOpensOneWindowAndBringsItBack) {
    launchState();
    OrdivoApp entry(*state, {QStringLiteral("ordivo")});
    EXPECT_EQ(entry.settingsWindow(), nullptr) << "made when first asked for";
    entry.itemMenu()->actions().front()->trigger();
    QWidget* window = entry.settingsWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ajustes"));
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint) << "the desktop frames it";
    EXPECT_EQ(window->size(), QSize(600, 760));

    // Escape closes it; it is kept, only hidden.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    entry.showSettings();
    EXPECT_EQ(entry.settingsWindow(), window);
    EXPECT_TRUE(window->isVisible());
    // Asked for again while open: the same window, still the only one.
    const QPoint movedTo = window->pos() + QPoint(30, 20);
    window->move(movedTo);
    entry.showSettings();
    EXPECT_EQ(settingsWindows(), QList<QWidget*>{window});
    EXPECT_EQ(window->pos(), movedTo) << "left where the user put it";
    // Escape with a modifier is someone else's shortcut.
    QTest::keyClick(window, Qt::Key_Escape, Qt::ShiftModifier);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SettingsWindowTest, TheWindowGoesWithItsState) {
    launchState();
    SettingsWindow::show(*state);
    QPointer<QWidget> window = SettingsWindow::window();
    ASSERT_TRUE(window);
    state.reset();
    EXPECT_FALSE(window);
    EXPECT_EQ(SettingsWindow::window(), nullptr);
}

TEST_F(SettingsWindowTest, VersionPillShowsTheRunningVersionOrItsFallback) {
    const QString before = QCoreApplication::applicationVersion();
    const struct {
        const char* version;
        const char* pill;
    } cases[] = {{"1.4.2", "v1.4.2"}, {"", "v0"}};
    for (const auto& c : cases) {
        QCoreApplication::setApplicationVersion(QString::fromUtf8(c.version));
        EXPECT_EQ(SettingsView::versionText(), QString::fromUtf8(c.pill));
    }
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1"));
    launchState();
    SettingsView view(*state);
    EXPECT_EQ(view.versionPill()->text(), QStringLiteral("v3.1"));
    QCoreApplication::setApplicationVersion(before);
}

// The eight cards in their order, the footer last; a column taller than the
// window scrolls, header and all.
TEST_F(SettingsWindowTest, ColumnHoldsTheCardsInOrderAndScrolls) {
    launchState();
    SettingsWindow::show(*state);
    SettingsView* settings = view();
    ASSERT_NE(settings, nullptr);
    const QList<QWidget*> cards = settings->cards();
    ASSERT_EQ(cards.size(), 8);
    EXPECT_NE(qobject_cast<MonitorsSettingsCard*>(cards[1]), nullptr);
    EXPECT_NE(qobject_cast<AppearanceSettingsCard*>(cards[3]), nullptr);
    for (int i = 1; i < cards.size(); ++i) EXPECT_GT(cards[i]->y(), cards[i - 1]->y()) << i;
    EXPECT_GT(settings->footer()->y(), cards.back()->y());

    QScrollBar* bar = settings->scrollArea()->verticalScrollBar();
    EXPECT_EQ(settings->size(), QSize(600, 760));
    ASSERT_GT(bar->maximum(), 0) << "the cards are taller than the window";
    const QPoint headerBefore = settings->versionPill()->mapTo(settings, QPoint());
    bar->setValue(bar->maximum());
    EXPECT_LT(settings->versionPill()->mapTo(settings, QPoint()).y(), headerBefore.y());
    // Scrolled to the end, the footer ends the column: no empty stretch
    // below it beyond the column's padding and a little slack.
    const int footerBottom =
        settings->footer()->mapTo(settings, QPoint(0, settings->footer()->height())).y();
    EXPECT_GT(footerBottom, settings->height() - 24 - 40);
    EXPECT_LE(footerBottom, settings->height());
}

// A turn of the mouse wheel over `widget`; whether the widget took it (a
// wheel it leaves goes on to its parents, the scrolled column among them).
bool wheelOver(QWidget* widget, int notches) {
    const QPoint at = widget->rect().center();
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    return wheel.isAccepted();
}

// The wheel turned over a slider while the column scrolls past it is left
// to the column and changes nothing; a slider takes it only once it has the
// keyboard.
TEST_F(SettingsWindowTest, TheWheelPassesSlidersWithoutTheKeyboard) {
    launchState();
    SettingsWindow::show(*state);
    QWidget* window = SettingsWindow::window();
    SettingsView* settings = view();
    auto* appearance = qobject_cast<AppearanceSettingsCard*>(settings->cards()[3]);
    auto* system = qobject_cast<SystemCard*>(settings->cards().back());
    ASSERT_TRUE(appearance && system);
    Defaults& defaults = Platform::current().defaults();
    defaults.set(Keys::keySounds, true);
    advance(0);
    const double glass = Look::shared().glass();
    const double gap = defaults.get(Keys::gap);
    const double volume = defaults.get(Keys::keySoundVolume);
    for (QSlider* slider : {static_cast<QSlider*>(appearance->glassSlider()),
                            static_cast<QSlider*>(appearance->gapSlider()), system->volume()}) {
        for (int notches : {-3, 3}) EXPECT_FALSE(wheelOver(slider, notches)) << slider;
    }
    EXPECT_EQ(Look::shared().glass(), glass);
    EXPECT_EQ(defaults.get(Keys::gap), gap);
    EXPECT_EQ(defaults.get(Keys::keySoundVolume), volume);

    QApplication::setActiveWindow(window);
    appearance->gapSlider()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(appearance->gapSlider()->hasFocus());
    EXPECT_TRUE(wheelOver(appearance->gapSlider(), 1));
    EXPECT_EQ(defaults.get(Keys::gap), gap + 2);
}

// A name without a break point, typed into the default workspace's row,
// shows in the system card's caption without widening the column: every
// card keeps its right side in the window.
TEST_F(SettingsWindowTest, ALongWorkspaceNameKeepsTheColumnWidth) {
    launchState();
    SettingsWindow::show(*state);
    SettingsView* settings = view();
    QWidget* column = settings->scrollArea()->widget();
    const int viewport = settings->scrollArea()->viewport()->width();
    EXPECT_EQ(column->width(), viewport);
    auto* workspaces = qobject_cast<WorkspacesCard*>(settings->cards()[0]);
    ASSERT_NE(workspaces, nullptr);
    QLineEdit* field = workspaces->rows()[0]->nameField()->edit();
    field->selectAll();
    QTest::keyClicks(field, QString(80, u'W'));
    EXPECT_EQ(state->library().items[0].name, QString(60, u'W'));
    for (int turn = 0; turn < 3; ++turn) QCoreApplication::processEvents();

    EXPECT_EQ(column->width(), viewport);
    for (QWidget* card : settings->cards()) EXPECT_LE(card->geometry().right(), viewport) << card;
    auto* system = qobject_cast<SystemCard*>(settings->cards().back());
    ASSERT_NE(system, nullptr);
    TwoLineLabel* caption = system->openApps()->label();
    EXPECT_TRUE(caption->caption().remove(QChar(0x200B)).contains(QString(60, u'W')));
    EXPECT_LE(caption->mapTo(column, QPoint(caption->width(), 0)).x(), viewport);
}

// Numbers written by other means, however far out of their ranges, open the
// window and show at the ends of the ranges.
TEST_F(SettingsWindowTest, NumbersOutOfRangeShowAtTheEndsOfTheirRanges) {
    launchState();
    Defaults& defaults = Platform::current().defaults();
    const struct {
        double gap;
        const char* label;
        double volume;
        int volumePosition;
    } cases[] = {
        {1e300, "32 pt", 1e300, SystemCard::volumeSteps},
        {-1e300, "0 pt", -1e300, 50},
        {33, "32 pt", 1.5, SystemCard::volumeSteps},
        {7.9, "7 pt", 0.25, 250},
    };
    for (const auto& c : cases) {
        defaults.set(Keys::gap, c.gap);
        defaults.set(Keys::keySoundVolume, c.volume);
        SettingsView settings(*state);
        auto* appearance = qobject_cast<AppearanceSettingsCard*>(settings.cards()[3]);
        auto* system = qobject_cast<SystemCard*>(settings.cards().back());
        ASSERT_TRUE(appearance && system);
        EXPECT_EQ(appearance->gapValue()->text(), QString::fromUtf8(c.label)) << c.gap;
        EXPECT_EQ(system->volume()->value(), c.volumePosition) << c.volume;
    }
}

// On a screen 800 high with a panel the window fits below its frame, and the
// column scrolls down to the footer within it.
TEST_F(SettingsWindowTest, TheWindowFitsAShortScreen) {
    desk.setScreenFrames(display, Rect(0, 0, 1280, 800), Rect(0, 0, 1280, 776));
    launchState();
    SettingsWindow::show(*state);
    QWidget* window = SettingsWindow::window();
    EXPECT_EQ(window->size(), QSize(600, 776 - 48));
    SettingsView* settings = view();
    EXPECT_EQ(settings->size(), window->size());
    QScrollBar* bar = settings->scrollArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const int footerBottom =
        settings->footer()->mapTo(settings, QPoint(0, settings->footer()->height())).y();
    EXPECT_LE(footerBottom, settings->height());
    EXPECT_GT(footerBottom, settings->height() - 24 - 40);
}

// The glow in the top-left corner is the accent of the palette chosen now:
// a click on another swatch recolours it without reopening; an unknown id
// lights it as the first palette does.
TEST_F(SettingsWindowTest, BackgroundGlowFollowsTheAccent) {
    launchState();
    SettingsWindow::show(*state);
    SettingsView* settings = view();
    auto corner = [&] { return settings->grab().toImage().pixelColor(1, 1); };
    auto expected = [](const QString& id) {
        const QColor base = SettingsView::baseColor();
        const QColor accent = Look::palette(id).accent;
        QColor mixed;
        mixed.setRgbF(base.redF() * 0.78f + accent.redF() * 0.22f,
                      base.greenF() * 0.78f + accent.greenF() * 0.22f,
                      base.blueF() * 0.78f + accent.blueF() * 0.22f);
        return mixed;
    };
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 &&
               std::abs(a.blue() - b.blue()) <= 3;
    };
    EXPECT_TRUE(near(corner(), expected(QStringLiteral("quentar"))))
        << corner().name().toStdString() << " "
        << expected(QStringLiteral("quentar")).name().toStdString();

    auto* appearance = qobject_cast<AppearanceSettingsCard*>(settings->cards()[3]);
    ASSERT_NE(appearance, nullptr);
    QTest::mouseClick(appearance->swatches()[3], Qt::LeftButton);  // "Naranja"
    EXPECT_TRUE(near(corner(), expected(QStringLiteral("orange"))));
    EXPECT_FALSE(near(corner(), expected(QStringLiteral("quentar"))));

    Look::shared().setAccentID(QStringLiteral("plaid"));
    EXPECT_TRUE(near(corner(), expected(Look::palettes().front().id)));
}

}  // namespace
}  // namespace ordivo::test
