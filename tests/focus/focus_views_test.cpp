// What the coach's views show and what their controls do, without pixels:
// the texts for each state, the planner's Return and step buttons, the
// check-in's steps, the week figures and the menu row.
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "focus/coach_fixture.h"
#include "focus/focus_block_views.h"
#include "focus/focus_panels.h"
#include "focus/focus_planner_view.h"
#include "focus/focus_week_card.h"
#include "focus/rambel.h"
#include "platform/json.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

using P = FocusController::Planning;

// Week figures in Spanish, whatever the machine's locale.
struct SpanishNumbers {
    // Default construction copies the current default locale. Members are initialised before the
    // constructor's body runs, so this holds the old locale, not the Spanish one set next.
    QLocale before;
    SpanishNumbers() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }
    // Restoring in the destructor also covers a test that leaves early through a failed ASSERT;
    // the default locale is process-wide and would otherwise reach later tests.
    ~SpanishNumbers() { QLocale::setDefault(before); }
};

// Builds a finished block whose planned and actual lengths agree. `minutes` is the whole length
// with the time away included: 100 with `off` 10 is 90 minutes of real focus in the week figures.
FocusRecord record(const QDateTime& date, int minutes, int off, int detours,
                   FocusRecord::Result result = FocusRecord::Result::done) {
    FocusRecord r;
    r.date = date;
    r.task = QStringLiteral("t");
    r.plannedMinutes = r.minutes = minutes;
    r.offMinutes = off;
    r.detours = detours;
    r.result = result;
    return r;
}

// A mark becomes a tag only when it is closed, so the lone backtick and asterisk stay as typed.
// Headings and lists are not interpreted, `<` and `>` are escaped, and the pre-wrap span keeps
// line breaks without any `<br>`.
TEST(FocusMarkdownTest, InlineMarksOnlyAndEverythingElseAsWritten) {
    const struct {
        const char* text;
        const char* html;
    } cases[] = {
        {"entra con `claude` en la terminal", "entra con <code>claude</code> en la terminal"},
        {"**ya** y *casi* ~~no~~", "<b>ya</b> y <i>casi</i> <s>no</s>"},
        {"[ayuda](https://example.invalid/x)", "<a href=\"https://example.invalid/x\">ayuda</a>"},
        {"# título\n- uno <b>", "# título\n- uno &lt;b&gt;"},
        {"sin cierre `claude y * suelto", "sin cierre `claude y * suelto"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusMarkdown::render(QString::fromUtf8(c.text)),
                  QStringLiteral("<span style=\"white-space: pre-wrap\">") +
                      QString::fromUtf8(c.html) + QStringLiteral("</span>"))
            << c.text;
    }
}

TEST(FocusPlannerModelTest, MoodsPlaceholdersAndSteps) {
    EXPECT_EQ(FocusPlannerView::mood(P::asking()), QStringLiteral("idea"));
    EXPECT_EQ(FocusPlannerView::mood(P::thinking()), QStringLiteral("thinking"));
    EXPECT_EQ(FocusPlannerView::mood(P::ready({})), QStringLiteral("focus"));
    EXPECT_EQ(FocusPlannerView::mood(P::failed({})), QStringLiteral("suspicious"));
    EXPECT_EQ(FocusPlannerView::placeholder(P::question(QStringLiteral("?"))),
              QStringLiteral("Tu respuesta"));
    EXPECT_TRUE(FocusPlannerView::placeholder(P::thinking()).startsWith(QStringLiteral("Ej: ")));
    // Each row is start, change and result. The result is held between 5 and 120 and not rounded
    // to a multiple of the step: 7 - 5 = 2 gives 5, and 118 + 5 = 123 gives 120.
    for (const auto& [from, delta, to] :
         {std::tuple{5, -5, 5}, {7, -5, 5}, {118, 5, 120}, {120, 5, 120}, {25, 5, 30}}) {
        EXPECT_EQ(FocusPlannerView::stepped(from, delta), to) << from << " " << delta;
    }
}

TEST(FocusStatusModelTest, DetoursAndCheckInFigures) {
    EXPECT_EQ(FocusStatusView::detoursText(0), QStringLiteral("sin desvíos"));
    EXPECT_EQ(FocusStatusView::detoursText(1), QStringLiteral("1 desvío"));
    EXPECT_EQ(FocusStatusView::detoursText(2), QStringLiteral("2 desvíos"));
    // The first two arguments are seconds, rounded to the nearest minute with halves going up:
    // 1470 s is 24.5 min and shows 25, 90 s is 1.5 min and shows 2. The last argument counts the
    // blocks before this one, so 0 reads as the first of the day.
    EXPECT_EQ(FocusCheckInView::figures(24 * 60 + 30, 90, 0, 0),
              QStringLiteral("25 min · 2 min fuera · 0 desvíos · primer bloque de hoy"));
    // One second less on both falls under the half: 1469 s shows 24 and 89 s shows 1. Two earlier
    // blocks make this one number 3.
    EXPECT_EQ(FocusCheckInView::figures(24 * 60 + 29, 89, 1, 2),
              QStringLiteral("24 min · 1 min fuera · 1 desvío · bloque 3 de hoy"));
    EXPECT_EQ(FocusCheckInView::question(QStringLiteral("Informe"), 0),
              QStringLiteral("Bloque limpio. ¿Cómo quedó \"Informe\"?"));
    EXPECT_EQ(FocusCheckInView::question(QStringLiteral("Informe"), 2),
              QStringLiteral("Listo. ¿Cómo quedó \"Informe\"?"));
}

// The Part's examples: nothing in two weeks; 90 min against 100; 100 against 100.
TEST(FocusWeekCardTest, FiguresAndChangesAgainstLastWeek) {
    // Must be alive before any figures are made: the decimal commas in "0,0" and "+0,6" come from
    // the default locale.
    SpanishNumbers spanish;
    const QTimeZone utc = QTimeZone::utc();
    const QDateTime now(QDate(2026, 3, 12), QTime(18, 0), utc);
    using Stat = FocusWeekCardView::Stat;
    // With no records each figure still has a value, but its change stays empty and it counts as
    // good, so an empty history never looks like a decline.
    EXPECT_EQ(FocusWeekCardView::stats({}, now, utc),
              (QList<Stat>{{QStringLiteral("0 min"), QStringLiteral("de foco real"), {}, true},
                           {QStringLiteral("0 de 0"), QStringLiteral("terminados"), {}, true},
                           {QStringLiteral("0,0"), QStringLiteral("desvíos por hora"), {}, true},
                           {QStringLiteral("0"), QStringLiteral("días seguidos"), {}, true}}));
    EXPECT_TRUE(FocusWeekCardView::pulls({}, now, utc).isEmpty());

    // One day back falls in the current seven days and eight days back in the seven before them,
    // so each list holds one record per week.
    const QList<FocusRecord> worse = {record(now.addDays(-1), 100, 10, 2),
                                      record(now.addDays(-8), 100, 0, 1)};
    const QList<Stat> w = FocusWeekCardView::stats(worse, now, utc);
    EXPECT_EQ(w[0].value, QStringLiteral("1 h 30"));
    // Real focus is 100 - 10 = 90 this week against 100 last week. The sign is U+2212, the
    // typographic minus, so a plain hyphen would fail here.
    EXPECT_EQ(w[0].change, QStringLiteral("\u221210 min"));
    EXPECT_FALSE(w[0].good);
    // The rate divides by the whole length, not by the focused part: 2 detours in 100 min is 1.2
    // an hour, 1 in 100 min is 0.6, and the difference is 0.6. Dividing by the 90 focused minutes
    // would give +0,7.
    EXPECT_EQ(w[2].change, QStringLiteral("+0,6"));
    // For detours a rise is bad, the opposite of focus time, so `good` can't be read from the sign
    // of the change.
    EXPECT_FALSE(w[2].good);
    // Yesterday's record alone makes a streak of 1, which takes the singular label; the empty
    // history above has 0 and takes the plural.
    EXPECT_EQ(w[3].label, QStringLiteral("día seguido"));

    const QList<FocusRecord> even = {record(now.addDays(-1), 100, 0, 1),
                                     record(now.addDays(-8), 100, 0, 1)};
    const QList<Stat> e = FocusWeekCardView::stats(even, now, utc);
    // Equal weeks still show a change, written with a plus, and no change counts as good both for
    // focus time and for detours.
    EXPECT_EQ(e[0].change, QStringLiteral("+0 min"));
    EXPECT_TRUE(e[0].good);
    EXPECT_TRUE(e[2].good);

    EXPECT_EQ(FocusMenuRow::summary(worse, now, utc),
              QStringLiteral("Esta semana: 1 h 30 de foco · 1 de 1 terminados"));
    // Last week's block alone gives no summary: the row speaks only of the current week and stays
    // empty rather than reporting zeros.
    EXPECT_TRUE(FocusMenuRow::summary({record(now.addDays(-8), 30, 0, 0)}, now, utc).isEmpty());
}

TEST(RambelFaceTest, SixFacesAndTheFallback) {
    for (const char* mood : {"idea", "thinking", "focus", "suspicious", "working", "celebrating"}) {
        const QImage face = RambelFace::image(QString::fromLatin1(mood));
        EXPECT_FALSE(face.isNull()) << mood;
        EXPECT_EQ(face.width(), face.height()) << mood;
    }
    // An unknown mood gives a null image, not one of the six faces, so a caller has to check for
    // it before drawing.
    EXPECT_TRUE(RambelFace::image(QStringLiteral("missing")).isNull());
}

using FocusViewsTest = CoachTest;

// Return in the planner: with a plan and a blank field it starts the block;
// with text it corrects the plan and empties the field.
TEST_F(FocusViewsTest, PlannerReturnStartsOrCorrects) {
    // Setting the ready state directly skips the first request, so the correction below is call 0.
    coach->setPlanning(P::ready(FocusPlan{QStringLiteral("Informe"), {}, {}, 25, {}, {}, {}}));
    FocusPlannerView planner(*coach);
    planner.field()->setText(QStringLiteral("más corto"));
    QTest::keyClick(planner.field(), Qt::Key_Return);
    // The state changes within the key press itself, before any request is recorded; the call is
    // looked for only after the clock's pending work has run.
    EXPECT_EQ(coach->planning().kind, Kind::thinking);
    EXPECT_TRUE(planner.field()->text().isEmpty());
    // The field's parent is disabled while the coach thinks, which blocks a second Return until
    // the answer arrives.
    EXPECT_FALSE(planner.field()->parentWidget()->isEnabled());
    platform.clock().runPending();
    ASSERT_EQ(calls.size(), 1);
    answer(0, QStringLiteral("{\"tarea\": \"Informe\", \"minutos\": 20}"));
    EXPECT_TRUE(planner.field()->parentWidget()->isEnabled());
    EXPECT_EQ(planner.field()->placeholderText(),
              QStringLiteral("¿Algo que cambiar? (↩ vacío arranca)"));

    // From the answer's 20 minutes four steps go 15, 10, 5 and 5: the last one shows that the
    // lower limit holds in the view too.
    planner.step(-5);
    planner.step(-5);
    planner.step(-5);
    planner.step(-5);
    EXPECT_EQ(coach->planning().plan.minutes, 5);
    // White space alone counts as a blank field, so this Return starts the block instead of
    // sending a correction.
    planner.field()->setText(QStringLiteral(" \t"));
    QTest::keyClick(planner.field(), Qt::Key_Return);
    ASSERT_TRUE(coach->session());
    EXPECT_EQ(coach->session()->plan.minutes, 5);
}

// Keys typed on the panel go where the application sends them: to the
// widget with the keyboard, else to the window.
void typeOn(QWindow* window, const char* text) {
    // Each byte is sent as one key, so the text must be ASCII; an accented letter in UTF-8 would
    // arrive as two wrong keys.
    for (const char* c = text; *c; ++c) QTest::keyClick(window, *c);
}

// The planner keeps the keyboard through each request: the answer to the
// coach's question is typed straight into the field, and when no plan comes
// the text sent is back in the field and Escape still closes the panel.
TEST_F(FocusViewsTest, PlannerKeepsTheKeyboardThroughRequests) {
    coach->toggle();
    FloatingPanel* panel = coach->panels().main();
    ASSERT_NE(panel, nullptr);
    // Delivers the events posted by opening the panel, so that it has its native window and its
    // focus widget before keys are sent.
    QCoreApplication::processEvents();
    auto* planner = panel->findChild<FocusPlannerView*>();
    ASSERT_NE(planner, nullptr);
    QWindow* window = panel->windowHandle();

    typeOn(window, "informe");
    QTest::keyClick(window, Qt::Key_Return);
    platform.clock().runPending();
    ASSERT_EQ(calls.size(), 1);
    answer(0, QStringLiteral("{\"pregunta\": \"¿Cuál informe?\"}"));
    ASSERT_EQ(coach->planning().kind, Kind::question);
    // Qt takes the focus away from a widget when it is disabled, and enabling it again doesn't
    // give it back. The planner therefore has to restore the focus itself once the answer is in.
    EXPECT_EQ(panel->focusWidget(), planner->field());

    typeOn(window, "el de ventas");
    QTest::keyClick(window, Qt::Key_Return);
    platform.clock().runPending();
    ASSERT_EQ(calls.size(), 2);
    // The latest reply closes the prompt, so the model reads it last, after the question it
    // answers.
    EXPECT_TRUE(calls[1].prompt.endsWith(QStringLiteral("Persona: el de ventas")));
    // No value stands for a call that brought no answer; planning then fails instead of waiting
    // on.
    answer(1, std::nullopt);
    ASSERT_EQ(coach->planning().kind, Kind::failed);
    EXPECT_EQ(planner->field()->text(), QStringLiteral("el de ventas"));
    EXPECT_EQ(panel->focusWidget(), planner->field());

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(coach->panels().main(), nullptr);
    // Closing the panel leaves the planning state alone. The panel and planner pointers aren't
    // used after Escape, since the panel is gone.
    EXPECT_EQ(coach->planning().kind, Kind::failed);
}

TEST_F(FocusViewsTest, CheckInStepsRecordTheResult) {
    startBlock(25);
    advance(10 * 60);
    coach->finish();
    {
        FocusCheckInView view(*coach);
        // The reason field belongs to this second step of the check-in, so it is asked for before
        // `whyField()` is used.
        view.askWhy();
        ASSERT_NE(view.whyField(), nullptr);
        view.whyField()->setText(QStringLiteral("  una llamada "));
        // Return files the block as stuck, with the reason trimmed of the spaces around it.
        QTest::keyClick(view.whyField(), Qt::Key_Return);
    }
    ASSERT_EQ(coach->history().size(), 1);
    EXPECT_EQ(coach->history()[0].result, FocusRecord::Result::stuck);
    EXPECT_EQ(coach->history()[0].blocker, QStringLiteral("una llamada"));
    // The recorded length is the time that passed, 600 s or 10 min, not the 25 planned.
    EXPECT_EQ(coach->history()[0].minutes, 10);

    // "Otro bloque igual": recorded as progress, and the same plan runs again.
    startBlock(25);
    coach->finish();
    FocusCheckInView view(*coach);
    view.again();
    EXPECT_EQ(coach->history().constLast().result, FocusRecord::Result::progress);
    ASSERT_TRUE(coach->session());
    EXPECT_EQ(coach->session()->plan, plan(25));
    EXPECT_FALSE(coach->checkIn());
}

// The countdown and the detours stand on one baseline; the nudge's narrow
// header wraps a long task to a second line before it cuts it.
TEST_F(FocusViewsTest, StatusBaselineAndNudgeTaskOnTwoLines) {
    FocusPlan long_ = plan();
    long_.task =
        QStringLiteral("Terminar el presupuesto del cliente grande con todas sus partidas");
    coach->setPlanning(P::ready(long_));
    coach->start();
    FocusStatusView status(*coach);
    status.setFixedWidth(440);
    status.show();
    QCoreApplication::processEvents();
    // Finds where a label's text sits, assuming it is centred vertically: half the spare height,
    // then the font's ascent, mapped into the view so that two labels compare. With a box of 40, a
    // font height of 20 and an ascent of 16 the baseline is at 10 + 16 = 26.
    auto baseline = [&](QLabel* label) {
        const QFontMetrics metrics(label->font());
        const QRect box = label->contentsRect();
        const int top = box.top() + (box.height() - metrics.height()) / 2;
        return label->mapTo(&status, QPoint(0, top + metrics.ascent())).y();
    };
    ASSERT_TRUE(status.clockLabel() && status.detoursLabel());
    // One pixel of slack absorbs the halves lost in the integer divisions for two font sizes.
    EXPECT_NEAR(baseline(status.clockLabel()), baseline(status.detoursLabel()), 1);

    FocusNudgeView nudge(*coach);
    nudge.setFixedWidth(340 - 2 * 18);
    nudge.show();
    QCoreApplication::processEvents();
    const QStringList lines = nudge.header()->shownSubtitle().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    // The lines are joined again because the place of the break depends on the font. Only the
    // beginning is compared, as the end of the second line may be cut.
    EXPECT_TRUE((lines[0] + QLatin1Char(' ') + lines[1])
                    .startsWith(QStringLiteral("Tu tarea: Terminar el presupuesto del cliente")));
}

// The block changes every second; the nudge's buttons stay the same widgets,
// so that the pointer on one is still on it when it clicks.
TEST_F(FocusViewsTest, NudgeButtonsOutliveTheTicks) {
    const std::int32_t games = app(QStringLiteral("Juegos"), QStringLiteral("org.example.games"),
                                   QStringLiteral("Nivel 3"));
    front(games);
    startBlock();
    advance(1);
    answer(0, QStringLiteral("{\"relevante\": false}"));
    advance(9);
    ASSERT_TRUE(coach->nudge());
    FocusNudgeView view(*coach);
    // A QPointer turns null when its object is destroyed, so it tells a kept button from a
    // replaced one.
    QPointer<QPushButton> back = view.findChild<QPushButton*>(QStringLiteral("back"));
    ASSERT_TRUE(back);
    advance(3);
    // Objects given to `deleteLater` die only when this event is delivered. Without this line a
    // button replaced during the ticks would still look alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(back);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_FALSE(coach->nudge());
}

TEST_F(FocusViewsTest, MenuRowFollowsTheBlockAndThePermission) {
    FocusMenuRow row(*state, *coach);
    EXPECT_FALSE(row.showsBlock());
    // Without the permission no block can be opened from the row, and the button follows the
    // change at once, in both directions, without the row being built again.
    state->setAxTrusted(false);
    EXPECT_FALSE(row.openButton()->isEnabled());
    state->setAxTrusted(true);
    EXPECT_TRUE(row.openButton()->isEnabled());
    startBlock();
    EXPECT_TRUE(row.showsBlock());
    coach->finish();
    // A finished block no longer counts as running, even while its check-in waits for an answer.
    EXPECT_FALSE(row.showsBlock());
    // The way in opens the waiting check-in.
    coach->closeMain();
    QTest::mouseClick(row.openButton(), Qt::LeftButton);
    EXPECT_EQ(coach->mainView(), FocusController::View::checkIn);
}

}  // namespace
}  // namespace ordivo::test
