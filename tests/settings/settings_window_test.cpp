// The settings window: one window per run, opened in front again instead of
// a second copy, closed by Escape; its column, its version pill and its
// background that follows the accent palette.
#include "settings/settings_window.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "app/app_state_fixture.h"
#include "app/entry/ordivo_app.h"
#include "settings/appearance_card.h"
#include "settings/monitors_card.h"
#include "settings/settings_view.h"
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
