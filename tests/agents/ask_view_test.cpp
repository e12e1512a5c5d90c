// The question bubble's card: its label and Markdown rules, what its
// controls call, the switch from suggestions to the conversation, the
// conversation's cap, and the panel following the card's height.
#include "agents/ask_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "agents/ask_bubble.h"
#include "app/panels/floating_panel.h"
#include "platform/sim/sim_platform.h"
#include "style/theme.h"

using namespace ordivo;

namespace {

// Sets what a label is made from and leaves out the capture; a test that places a panel adds the
// frame itself.
Pointed context(QList<QPair<QString, QString>> element,
                const QString& title = QStringLiteral("Ventana")) {
    Pointed p;
    p.app = QStringLiteral("Hoja");
    p.windowTitle = title;
    p.element = std::move(element);
    return p;
}

// A new identifier on each call keeps turns with equal text apart.
AskModel::Turn turn(const QString& question, const QString& answer = QString(),
                    bool failed = false) {
    return {QUuid::createUuid(), question, answer, failed};
}

// The view comes last because its callbacks write into the members above it: a height reported
// while it is being built finds its list ready, and the view is destroyed before what it refers
// to. What `accept` holds is the answer the view gets when it sends a question.
struct AskViewTest : ::testing::Test {
    sim::SimPlatform platform;
    AskModel model;
    QStringList sent;
    bool accept = true;
    int stops = 0;
    int dismissals = 0;
    QList<double> heights;
    AskView view{model,
                 [this](const QString& text) {
                     sent.append(text);
                     return accept;
                 },
                 [this] { ++stops; }, [this] { ++dismissals; },
                 [this](double h) { heights.append(h); }};

    AskViewTest() {
        model.setContext(context({{QStringLiteral("Role"), QStringLiteral("botón")}}));
        view.resize(480, 540);
        view.show();
        view.appearNow();
        settle();
    }
    // Handling a layout request can post further ones, so the posted events are delivered several
    // times before the remaining events are processed. Sizes read without this may still be the
    // old ones.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
};

}  // namespace

TEST(AskViewLabelTest, TheFirstDescribingPairThenTheRoleThenTheWindow) {
    const QString hundred(100, QLatin1Char('x'));
    struct Case {
        const char* name;
        std::optional<Pointed> context;
        QString label;
    };
    // In the second case the role stands first in the list and the value still wins. "Help" does
    // not count as describing, so the window title is used. The last title has 103 characters: "a
    // b" takes 3 and leaves 67 of the hundred.
    const QList<Case> cases = {
        {"no context", std::nullopt, QString()},
        {"role, then value",
         context({{QStringLiteral("Role"), QStringLiteral("campo")},
                  {QStringLiteral("Value"), QStringLiteral("42 €")}}),
         QStringLiteral("42 €")},
        {"role only", context({{QStringLiteral("Role"), QStringLiteral("campo")}}),
         QStringLiteral("campo")},
        {"no pairs", context({}, QStringLiteral("Cuentas")), QStringLiteral("Cuentas")},
        {"other pairs only", context({{QStringLiteral("Help"), QStringLiteral("ayuda")}}),
         QStringLiteral("Ventana")},
        {"first 70 characters, line feeds as spaces",
         context({{QStringLiteral("Title"), QStringLiteral("a\nb") + hundred}}),
         QStringLiteral("a b") + hundred.left(67)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AskView::label(c.context), c.label);
    }
}

TEST(AskViewMarkdownTest, InlineMarksRenderAndBlockMarksStayAsTyped) {
    // Bold and code are closed pairs inside a line. The heading, the list dash and the unclosed
    // asterisks have to come through unchanged, line feeds included.
    const QString html = AskView::markdown(
        QStringLiteral("# Título\nEs el **CAC** y el `LTV`.\n- uno\n**sin cerrar"));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>CAC</b>")));
    // The match begins at the end of the opening tag, so that tag may carry attributes.
    EXPECT_TRUE(html.contains(QStringLiteral(">LTV</code>")));
    EXPECT_TRUE(html.contains(QStringLiteral("# Título\n")));
    EXPECT_TRUE(html.contains(QStringLiteral("\n- uno\n**sin cerrar")));
    // Another application's text is never markup of ours.
    EXPECT_TRUE(
        AskView::markdown(QStringLiteral("<img src=x>")).contains(QStringLiteral("&lt;img")));
}

TEST_F(AskViewTest, ControlsCallTheActions) {
    // A chip sends its text and leaves the draft alone.
    view.input()->setText(QStringLiteral("borrador"));
    const QList<QAbstractButton*> chips = view.suggestionRow()->findChildren<QAbstractButton*>();
    ASSERT_EQ(chips.size(), 3);
    // The draft is in the field at this point, so a chip that went through the field would
    // overwrite or clear it.
    QTest::mouseClick(chips[1], Qt::LeftButton);
    EXPECT_EQ(sent, QStringList{QStringLiteral("Explícamelo simple")});
    EXPECT_EQ(view.input()->text(), QStringLiteral("borrador"));

    // Return sends the draft; it is cleared only when the question was taken.
    accept = false;
    QTest::keyClick(view.input(), Qt::Key_Return);
    EXPECT_EQ(view.input()->text(), QStringLiteral("borrador"));
    accept = true;
    QTest::keyClick(view.input(), Qt::Key_Return);
    EXPECT_EQ(view.input()->text(), QString());
    // The chip, the refused draft and the accepted one: the callback runs for a refused question
    // too.
    EXPECT_EQ(sent.size(), 3);

    // Esc and the round button stop while busy; Esc closes otherwise.
    QTest::keyClick(view.input(), Qt::Key_Escape);
    EXPECT_EQ(dismissals, 1);
    EXPECT_EQ(stops, 0);
    model.addTurn(turn(QStringLiteral("¿Qué es esto?")));
    model.setBusy(true);
    QTest::keyClick(view.input(), Qt::Key_Escape);
    view.pressButton();
    // One stop from Esc and one from the round button.
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(dismissals, 1);
    // While busy the round button does not send, so the count stays where it was.
    EXPECT_EQ(sent.size(), 3);
}

TEST_F(AskViewTest, TheConversationTakesTheSuggestionsPlaceAndScrollsPastItsCap) {
    // isHidden reports the widget's own state, so the check does not depend on whether its parents
    // are on screen.
    EXPECT_FALSE(view.suggestionRow()->isHidden());
    EXPECT_TRUE(view.conversation()->isHidden());
    EXPECT_EQ(view.input()->placeholderText(), QStringLiteral("Pregúntale a Claude sobre esto…"));

    model.addTurn(turn(QStringLiteral("¿Qué es esto?")));
    model.setBusy(true);
    settle();
    EXPECT_TRUE(view.suggestionRow()->isHidden());
    EXPECT_FALSE(view.conversation()->isHidden());
    EXPECT_EQ(view.input()->placeholderText(), QStringLiteral("Sigue preguntando…"));
    // The last turn has no answer yet and the model is busy, which is when the dots show.
    EXPECT_TRUE(view.thinking());

    // The answer streams in: the dots give way, and a long one scrolls at
    // 340 points, kept at its end.
    QString answer;
    // The text arrives in forty pieces with the layout settled after each, so following the end is
    // tested during growth and not just once.
    for (int i = 0; i < 40; ++i) {
        answer += QStringLiteral("Línea %1 de una respuesta larga.\n").arg(i);
        model.appendToLast(QStringLiteral("Línea %1 de una respuesta larga.\n").arg(i));
        settle();
    }
    EXPECT_FALSE(view.thinking());
    EXPECT_EQ(view.conversation()->height(), AskView::conversationCap);
    const QScrollBar* bar = view.conversation()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // The bar has to be moved again whenever its maximum grows, otherwise it would stay at an
    // earlier end.
    EXPECT_EQ(bar->value(), bar->maximum());

    // A failed answer is drawn in the warning colour.
    model.finishLast(QStringLiteral("Detenido."), true);
    settle();
    // Fetched after settling, so it is the label that shows the finished answer.
    const QLabel* label = view.answerLabels().last();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), Theme::warning());
    EXPECT_LT(view.conversation()->height(), AskView::conversationCap);
    // The card's height is reported as it changes.
    ASSERT_FALSE(heights.isEmpty());
    // Compares the latest report with the current height: a change that went unreported would
    // leave the panel at the wrong size.
    EXPECT_EQ(heights.last(), view.card()->height());
}

TEST(AskBubbleViewTest, ThePanelFollowsTheCardKeepingItsTop) {
    sim::SimPlatform platform;
    sim::ScreenSetup screen;
    screen.frame = Rect(0, 0, 1440, 900);
    platform.desktop().addScreen(screen);
    AskBubble bubble;
    Pointed p = context({{QStringLiteral("Value"), QStringLiteral("42")}});
    p.frame = Rect(100, 200, 200, 40);
    bubble.open(p);
    // Both are checked before use, because the lines below go through the panel and the view.
    ASSERT_TRUE(bubble.panel() && bubble.view());
    bubble.view()->appearNow();
    const auto settle = [] {
        for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    settle();
    // Taken after the first settling, when the panel has already adapted to the card's real
    // height.
    const double top = bubble.panel()->frame().maxY();
    // Reads both heights anew at each call. The room above and below is 28 + 56 = 84 in the
    // placement numbers, so a card of 200 gives a panel of 284. Rounding keeps the panel at whole
    // points, which allows an exact comparison.
    const auto fits = [&] {
        return bubble.panel()->frame().height() ==
               std::round(bubble.view()->card()->height() + AskBubble::topRoom +
                          AskBubble::bottomRoom);
    };
    EXPECT_TRUE(fits());
    // 150 words of 8 characters make 1200, enough to wrap over several lines and push the panel
    // past its initial height.
    bubble.model().addTurn(
        turn(QStringLiteral("¿Qué es esto?"), QStringLiteral("palabra ").repeated(150)));
    settle();
    EXPECT_TRUE(fits());
    EXPECT_GT(bubble.panel()->frame().height(), AskBubble::panelHeight);
    // The growth goes downwards: y decreases by what the height gains.
    EXPECT_EQ(bubble.panel()->frame().maxY(), top);

    // Esc on the bubble closes it when no answer runs.
    QTest::keyClick(bubble.view()->input(), Qt::Key_Escape);
    EXPECT_FALSE(bubble.panel());
}
