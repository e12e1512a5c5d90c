// The coach's controller on the simulated desktop and the virtual clock, with
// Claude Code and the Tarvo browser's program scripted: planning, the
// running block and its nudges, the window judgements and the check-in.
#include "focus/focus_controller.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>

#include "focus/coach_fixture.h"
#include "focus/focus_panels.h"

namespace ordivo::test {
namespace {

using FocusControllerTest = CoachTest;

QString fixture(const char* name) {
    QFile f(QStringLiteral(ORDIVO_FIXTURES "/focus/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// --- Planning.

TEST_F(FocusControllerTest, PlanningPromptReadsAsWritten) {
    // Ordivo itself is no open application, even as a regular application
    // without an id of its own (run from a build folder on X11).
    desk.appSetup(desk.ownPid())->bundleIdentifier.clear();
    desk.appSetup(desk.ownPid())->policy = ActivationPolicy::Regular;
    app(QStringLiteral("Notas"), QStringLiteral("org.example.notes"), QStringLiteral("Notas"));
    app(QStringLiteral("Planilla"), QStringLiteral("org.example.sheet"),
        QStringLiteral("Presupuesto 2027.ods"));
    propose(QStringLiteral("  terminar el presupuesto, 30 min\n"));

    EXPECT_EQ(coach->planning().kind, Kind::thinking);
    EXPECT_EQ(logCount(QStringLiteral("foco: pidiendo plan")), 1);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].prompt, fixture("planning_prompt.txt"));
    EXPECT_EQ(calls[0].system, FocusController::planningSystemPrompt());
    EXPECT_TRUE(calls[0].system.startsWith(QStringLiteral("Eres Rambel the Lion, el coach")));
    EXPECT_EQ(calls[0].model, QStringLiteral("sonnet"));
    EXPECT_EQ(calls[0].timeout, 45);
}

TEST_F(FocusControllerTest, WindowLinesAreCutAndCounted) {
    const std::int32_t pid = app(QStringLiteral("Editor"), QStringLiteral("org.example.editor"));
    for (int n = 0; n < 40; ++n) window(pid, QStringLiteral("doc %1").arg(n));
    window(pid, QString(200, QLatin1Char('x')));  // in front of the others
    tab = QStringLiteral("Receta · cocina.example");
    propose(QStringLiteral("escribir"));

    ASSERT_EQ(calls.size(), 1);
    const QStringList lines = calls[0].prompt.split(QLatin1Char('\n'));
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^- Editor — "))).size(), 30);
    EXPECT_TRUE(lines.contains(QStringLiteral("- Editor — ") + QString(90, QLatin1Char('x'))));
    EXPECT_TRUE(lines.contains(QStringLiteral("Pestaña activa de Tarvo: Receta · cocina.example")));
}

TEST_F(FocusControllerTest, ProposeIgnoresBlankTextAndRequestsUnderWay) {
    propose(QStringLiteral(" \n\t "));
    EXPECT_EQ(coach->planning().kind, Kind::asking);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(logCount(QStringLiteral("foco:")), 0);

    propose(QStringLiteral("uno"));
    propose(QStringLiteral("dos"));
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(coach->dialog(), QStringList{QStringLiteral("Persona: uno")});
}

TEST_F(FocusControllerTest, RepliesGivePlanQuestionOrFailure) {
    propose(QStringLiteral("algo"));
    answer(0, QStringLiteral("Claro: {\"pregunta\": \"¿Para qué cliente?\"} listo"));
    EXPECT_EQ(coach->planning(),
              FocusController::Planning::question(QStringLiteral("¿Para qué cliente?")));

    // The answer goes out with the whole conversation.
    propose(QStringLiteral("Acme"));
    EXPECT_TRUE(calls[1].prompt.endsWith(
        QStringLiteral("Conversación:\nPersona: algo\nRambel: ¿Para qué cliente?\nPersona: Acme")));
    answer(1,
           QStringLiteral("Aquí va: {\"tarea\": \"Presupuesto Acme\", \"minutos\": 30} ¡Suerte!"));
    ASSERT_EQ(coach->planning().kind, Kind::ready);
    EXPECT_EQ(coach->planning().plan.task, QStringLiteral("Presupuesto Acme"));

    // Refining a proposed plan sends it along.
    const FocusPlan proposed = coach->planning().plan;
    propose(QStringLiteral("mejor 45"));
    const QString previous =
        QStringLiteral("Tu plan anterior: ") +
        QString::fromUtf8(QJsonDocument(proposed.toJson()).toJson(QJsonDocument::Compact)) +
        QStringLiteral("\nConversación:\n");
    EXPECT_TRUE(calls[2].prompt.contains(previous)) << calls[2].prompt.toStdString();

    // No program at all, then a program that said nothing usable.
    answer(2, std::nullopt);
    EXPECT_EQ(coach->planning().kind, Kind::failed);
    EXPECT_TRUE(coach->planning().text.startsWith(QStringLiteral("No encontré Claude Code")));
    installClaude();
    propose(QStringLiteral("otra vez"));
    answer(3, QStringLiteral("no sé"));
    EXPECT_EQ(coach->planning(),
              FocusController::Planning::failed(QStringLiteral(
                  "No me llegó un plan. Prueba otra vez o dilo con otras palabras.")));
}

// A reply is taken only by the request that is still the latest: one that
// comes back after the planner was closed and reopened answers nothing, even
// once the new conversation is waiting for its own reply.
TEST_F(FocusControllerTest, LateReplyAfterReopenIsDropped) {
    coach->toggle();
    propose(QStringLiteral("vieja tarea"));
    coach->toggle();
    EXPECT_EQ(coach->panels().main(), nullptr);
    coach->toggle();
    EXPECT_EQ(coach->planning().kind, Kind::asking);
    EXPECT_TRUE(coach->dialog().isEmpty());

    propose(QStringLiteral("nueva tarea"));
    answer(0, QStringLiteral("{\"tarea\": \"vieja\"}"));
    EXPECT_EQ(coach->planning().kind, Kind::thinking);
    answer(1, QStringLiteral("{\"tarea\": \"nueva\"}"));
    EXPECT_EQ(coach->planning().plan.task, QStringLiteral("nueva"));
}

TEST_F(FocusControllerTest, ToggleShowsTheFittingView) {
    using View = FocusController::View;
    coach->toggle();
    EXPECT_EQ(coach->mainView(), View::planner);
    coach->toggle();
    EXPECT_EQ(coach->mainView(), std::nullopt);

    startBlock();
    EXPECT_EQ(coach->mainView(), std::nullopt);
    coach->toggle();
    EXPECT_EQ(coach->mainView(), View::status);
    coach->finish();
    EXPECT_EQ(coach->mainView(), View::checkIn);
    coach->closeMain();
    coach->toggle();
    EXPECT_EQ(coach->mainView(), View::checkIn);
}

// --- The running block.

// Off-plan windows: 8 ticks give no nudge, the 9th does; a neutral window
// ends the stretch; the same window is not nudged again within 120 s.
TEST_F(FocusControllerTest, NudgeAfterEightOffSecondsOncePerWindow) {
    const std::int32_t sheet = app(QStringLiteral("Planilla"), QStringLiteral("org.example.sheet"),
                                   QStringLiteral("Presupuesto"));
    const std::int32_t games = app(QStringLiteral("Juegos"), QStringLiteral("org.example.games"),
                                   QStringLiteral("Nivel 3"));
    const std::int32_t files =
        app(QStringLiteral("Archivos"), QStringLiteral("pcmanfm"), QStringLiteral("Inicio"));
    front(sheet);
    startBlock();
    advance(1);
    front(games);
    advance(1);
    ASSERT_EQ(calls.size(), 1);
    advance(3);  // ticks while the question is under way ask nothing more
    EXPECT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].model, QStringLiteral("haiku"));
    EXPECT_EQ(calls[0].timeout, 25);
    EXPECT_EQ(calls[0].prompt,
              QStringLiteral("Juzga esta ventana. Responde solo el JSON.\nTarea del bloque: "
                             "Presupuesto del cliente\nTerminado es: Enviado\nVentana adelante: "
                             "app \"Juegos\", título \"Nivel 3\""));
    EXPECT_EQ(coach->session()->offSeconds, 0);
    answer(0, QStringLiteral("{\"relevante\": false, \"dice\": \"Los juegos, después.\"}"));
    EXPECT_EQ(logCount(QStringLiteral("foco: Claude juzgó org.example.games: fuera")), 1);

    advance(8);
    EXPECT_FALSE(coach->nudge());
    EXPECT_EQ(coach->session()->offSeconds, 8);
    advance(1);
    ASSERT_TRUE(coach->nudge());
    EXPECT_EQ(coach->nudge()->line, QStringLiteral("Los juegos, después."));
    EXPECT_EQ(coach->nudge()->pid, games);
    EXPECT_EQ(coach->session()->offSeconds, 9);
    EXPECT_EQ(coach->session()->detours, 1);
    EXPECT_EQ(coach->session()->distractions, QStringList{QStringLiteral("Juegos")});
    EXPECT_NE(coach->panels().nudge(), nullptr);

    // A neutral window leaves the nudge open and ends the stretch.
    front(files);
    advance(1);
    EXPECT_TRUE(coach->nudge());
    front(sheet);
    advance(1);
    EXPECT_FALSE(coach->nudge());
    EXPECT_EQ(coach->panels().nudge(), nullptr);

    // Back to the same window within 120 s: counted, not nudged.
    front(games);
    advance(20);
    EXPECT_FALSE(coach->nudge());
    EXPECT_EQ(coach->session()->offSeconds, 29);
    EXPECT_EQ(coach->session()->detours, 2);
}

TEST_F(FocusControllerTest, AllowDistractionAndGoBack) {
    const std::int32_t sheet = app(QStringLiteral("Planilla"), QStringLiteral("org.example.sheet"),
                                   QStringLiteral("Presupuesto"));
    const std::int32_t chat =
        app(QStringLiteral("Charla"), QStringLiteral("org.example.chat"), QStringLiteral("Amigos"));
    front(sheet);
    startBlock();
    advance(1);
    front(chat);
    advance(1);
    answer(0, QStringLiteral("nada de JSON aquí"));
    EXPECT_EQ(logCount(QStringLiteral(
                  "foco: Claude juzgó org.example.chat: sin respuesta, cuenta como de la tarea")),
              1);
    EXPECT_TRUE(coach->session()->verdicts.value(QStringLiteral("org.example.chat")));

    // An off verdict, then the nudge; going back raises the last window on task.
    front(sheet);
    startBlock();
    advance(1);
    front(chat);
    advance(1);
    answer(1, QStringLiteral("{\"relevante\": false}"));
    advance(9);
    ASSERT_TRUE(coach->nudge());
    coach->goBack();
    EXPECT_EQ(desk.frontmostPid(), sheet);
    EXPECT_EQ(desk.focusedWindow(sheet), desk.windowsOf(sheet).constFirst());
    EXPECT_FALSE(coach->nudge());
    EXPECT_EQ(coach->panels().nudge(), nullptr);
    EXPECT_EQ(pauses, 0);

    // Once its 120 s are over the window is nudged again; allowed, it
    // counts as on task for the rest of the block.
    front(chat);
    advance(120);
    ASSERT_TRUE(coach->nudge());
    coach->allowDistraction();
    EXPECT_FALSE(coach->nudge());
    const int stray = coach->session()->offSeconds;
    advance(30);
    EXPECT_EQ(coach->session()->offSeconds, stray);
}

TEST_F(FocusControllerTest, GoBackFromATarvoTabPausesItsMedia) {
    const std::int32_t sheet = app(QStringLiteral("Planilla"), QStringLiteral("org.example.sheet"),
                                   QStringLiteral("Presupuesto"));
    const std::int32_t tarvo =
        app(QStringLiteral("Tarvo"), QStringLiteral("com.tarvo.browser"), QStringLiteral("Tarvo"));
    front(sheet);
    startBlock();
    advance(1);
    tab = QStringLiteral("Gatitos · video.example");
    front(tarvo);
    advance(2);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls[0].prompt.endsWith(QStringLiteral("título \"Gatitos · video.example\"")));
    answer(0, QStringLiteral("{\"relevante\": false}"));
    advance(9);
    ASSERT_TRUE(coach->nudge());
    EXPECT_EQ(coach->session()->distractions, QStringList{QStringLiteral("video.example")});
    coach->goBack();
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(desk.frontmostPid(), sheet);
}

// An answer asked about in one block says nothing about the next one.
TEST_F(FocusControllerTest, JudgementFromAnEarlierBlockIsDropped) {
    const std::int32_t games = app(QStringLiteral("Juegos"), QStringLiteral("org.example.games"),
                                   QStringLiteral("Nivel 3"));
    front(games);
    startBlock();
    advance(1);
    ASSERT_EQ(calls.size(), 1);
    coach->finish();
    coach->record(FocusRecord::Result::done);
    startBlock();
    advance(1);
    // The question of the first block no longer holds the key back.
    ASSERT_EQ(calls.size(), 2);
    answer(0, QStringLiteral("{\"relevante\": false}"));
    EXPECT_FALSE(coach->session()->verdicts.contains(QStringLiteral("org.example.games")));
    answer(1, QStringLiteral("{\"relevante\": true, \"dice\": \"bien\"}"));
    EXPECT_TRUE(coach->session()->verdicts.value(QStringLiteral("org.example.games")));
    EXPECT_EQ(coach->session()->lines.value(QStringLiteral("org.example.games")),
              QStringLiteral("bien"));
}

TEST_F(FocusControllerTest, BlockEndsAtItsTimeAndIsRecorded) {
    EXPECT_EQ(coach->remaining(), std::nullopt);
    startBlock(25);
    EXPECT_EQ(coach->remaining(), 25 * 60.0);
    advance(24 * 60 + 59);
    EXPECT_TRUE(coach->session());
    EXPECT_EQ(coach->remaining(), 1.0);
    advance(1);
    EXPECT_FALSE(coach->session());
    ASSERT_TRUE(coach->checkIn());
    EXPECT_EQ(logCount(QStringLiteral("foco: termina el bloque")), 1);
    EXPECT_EQ(coach->mainView(), FocusController::View::checkIn);
    advance(5);
    EXPECT_EQ(logCount(QStringLiteral("foco: termina el bloque")), 1);

    coach->record(FocusRecord::Result::progress, QStringLiteral("   "));
    ASSERT_EQ(coach->history().size(), 1);
    const FocusRecord& kept = coach->history().constLast();
    EXPECT_EQ(kept.minutes, 25);
    EXPECT_EQ(kept.blocker, std::nullopt);
    EXPECT_EQ(FocusHistory::all(), coach->history());
    EXPECT_FALSE(coach->checkIn());
    EXPECT_EQ(coach->panels().main(), nullptr);
    coach->record(FocusRecord::Result::done);
    EXPECT_EQ(coach->history().size(), 1);
}

// A block lasts until it ends, never past its planned end: the first tick
// after a suspend or a stalled loop may come hours late.
TEST(FocusBlockMinutesTest, CappedAtThePlannedEnd) {
    FocusController::Session block;
    block.started = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    block.ends = block.started.addSecs(25 * 60);
    const struct {
        qint64 endedAfter;  // seconds from the start
        int minutes;
    } cases[] = {
        {0, 0},
        {10 * 60 + 29, 10},
        {24 * 60 + 31, 25},
        {25 * 60, 25},
        {25 * 60 + 1, 25},
        {8 * 3600, 25},
        {30LL * 24 * 3600, 25},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FocusController::blockMinutes(block, block.started.addSecs(c.endedAfter)),
                  c.minutes)
            << c.endedAfter;
    }
}

// Minutes round halves away from zero: 24:31 is 25, 90 s off is 2, 89 s is 1.
TEST_F(FocusControllerTest, RecordRoundsMinutes) {
    const std::int32_t games = app(QStringLiteral("Juegos"), QStringLiteral("org.example.games"),
                                   QStringLiteral("Nivel 3"));
    const std::int32_t files =
        app(QStringLiteral("Archivos"), QStringLiteral("pcmanfm"), QStringLiteral("Inicio"));
    for (const auto& [off, offMinutes] : {std::pair{90, 2}, std::pair{89, 1}}) {
        front(games);
        startBlock(30);
        advance(1);
        answer(int(calls.size()) - 1, QStringLiteral("{\"relevante\": false}"));
        advance(off);  // the first tick asked; the next `off` ones count
        front(files);
        advance(24 * 60 + 31 - off - 1);
        EXPECT_EQ(coach->session()->offSeconds, off);
        coach->finish();
        coach->record(FocusRecord::Result::stuck, QStringLiteral(" me llamaron \n"));
        const FocusRecord& kept = coach->history().constLast();
        EXPECT_EQ(kept.minutes, 25);
        EXPECT_EQ(kept.offMinutes, offMinutes);
        EXPECT_EQ(kept.blocker, QStringLiteral("me llamaron"));
        EXPECT_EQ(kept.plannedMinutes, 30);
    }
    EXPECT_EQ(FocusHistory::all().size(), 2);
}

}  // namespace
}  // namespace ordivo::test
