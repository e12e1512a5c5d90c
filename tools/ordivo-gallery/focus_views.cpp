/*
 * Puts the focus coach's views through real blocks on the simulated desktop and keeps what they
 * show as pictures. A stage object owns an application state, rewrites the history file, answers
 * the coach's outside questions itself and moves the simulated clock. Each builder creates a
 * stage, brings the coach to the wanted moment, then has the view shown, laid out and grabbed
 * before the stage is destroyed. The order matters, because the desktop, the clock and the history
 * file are shared by the stages.
 */
#include "focus_views.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <memory>

#include "app/app_state.h"
#include "focus/focus_block_views.h"
#include "focus/focus_card.h"
#include "focus/focus_controller.h"
#include "focus/focus_panels.h"
#include "focus/focus_planner_view.h"
#include "focus/focus_week_card.h"
#include "focus/rambel.h"
#include "platform/json.h"
#include "platform/sim/sim_platform.h"

namespace ordivo::gallery {

namespace {

sim::SimPlatform& sim() {
    // A cast to a reference throws std::bad_cast on any other platform, so these views can only be
    // built over the simulated one.
    return dynamic_cast<sim::SimPlatform&>(Platform::current());
}

QDateTime now() {
    // Reads the loop's clock rather than the system's, so it moves forward with Coach::advance().
    return Json::dateFromReferenceSeconds(Platform::current().loop().dateNow());
}

// Dates the block one hour before the same time `daysAgo` days back, so 0 means an hour ago. The
// planned minutes are taken as fully worked; `off` and `detours` are recorded beside them and are
// not subtracted.
FocusRecord block(int daysAgo, int minutes, int off, int detours, FocusRecord::Result result,
                  QStringList distractions = {}) {
    FocusRecord r;
    r.date = now().addDays(-daysAgo).addSecs(-3600);
    r.task = QStringLiteral("Propuesta para Almacenes Rivera");
    r.plannedMinutes = minutes;
    r.minutes = minutes;
    r.offMinutes = off;
    r.detours = detours;
    r.result = result;
    r.distractions = distractions;
    return r;
}

using Result = FocusRecord::Result;

// A week of blocks: two today, one on each of the two days before, and a
// few the week before.
QList<FocusRecord> sampleHistory() {
    const QStringList news = {QStringLiteral("noticias.example")};
    const QStringList chat = {QStringLiteral("Charla")};
    // The records are not in date order: the one from 9 days ago precedes the one from 10. The
    // last one names a distraction for each of its three detours, with the news site twice.
    return {block(9, 45, 5, 2, Result::done),
            block(10, 30, 0, 0, Result::progress),
            block(2, 50, 4, 2, Result::done, news),
            block(1, 25, 2, 1, Result::stuck, chat),
            block(0, 30, 0, 0, Result::done),
            block(0, 45, 6, 3, Result::done, {news[0], news[0], chat[0]})};
}

FocusPlan samplePlan() {
    FocusPlan plan;
    plan.task = QStringLiteral("Cerrar el presupuesto de Almacenes Rivera");
    plan.done = QStringLiteral("PDF enviado a Marta con los tres escenarios");
    plan.firstStep = QStringLiteral("Abrir la planilla y copiar los precios de marzo");
    plan.minutes = 45;
    // These match the stage that runBlock() sets: its work application is "Planilla" and the
    // window title holds both words, while the application it strays into matches none of them.
    plan.apps = {QStringLiteral("Planilla"), QStringLiteral("Correo")};
    plan.words = {QStringLiteral("presupuesto"), QStringLiteral("rivera")};
    plan.says = QStringLiteral("Tres escenarios, un PDF, y listo. Empiezo a contar.");
    return plan;
}

// A coach of its own over an application state of its own, with the
// history given and Claude Code answering every question at once as
// `judge` says. The simulated desktop and its clock are shared by every
// picture, so each one is drawn at once and kept as a picture.
class Coach {
  public:
    explicit Coach(const QList<FocusRecord>& history, QString judge = {})
        : judge_(std::move(judge)) {
        // The coach speaks Spanish, and writes its numbers so.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        // All coaches use the same history file, so the records left by the previous one must go
        // first, or blocks would add up from picture to picture.
        QFile::remove(FocusHistory::url());
        for (const FocusRecord& r : history) FocusHistory::append(r);
        // Created only after the history is written, so a coach that reads it finds it complete.
        state_ = std::make_unique<AppState>();
        state_->setAxTrusted(true);
        // The handler captures this object and reads its member, so a Coach must stay where it was
        // built for as long as its state can ask questions.
        coach().calls().claude = [this](const QString&, const QString&, const QString&, double,
                                        std::function<void(ClaudeOnce::Answer)> done) {
            // The answer is posted to the loop instead of given inside the call, so it arrives as
            // a later step. The task holds copies of the callback and the reply and does not need
            // this object any more.
            Platform::current().loop().post([done, reply = judge_] { done(reply); });
        };
        // Answers within the call itself, with no value.
        coach().calls().tarvoTab = [](auto done) { done(std::nullopt); };
    }

    FocusController& coach() { return state_->focus(); }
    AppState& state() { return *state_; }

    // Launches the application with exactly one window, which front() relies on when it takes the
    // first one.
    std::int32_t app(const QString& name, const QString& bundle, const QString& title) {
        sim::AppSetup setup;
        setup.name = name;
        setup.bundleIdentifier = bundle;
        const std::int32_t pid = sim().desktop().launch(setup);
        sim::WindowSetup window;
        window.title = title;
        sim().desktop().addWindow(pid, window);
        return pid;
    }
    void front(std::int32_t pid) {
        sim().desktop().activate(pid);
        // Activating the application is not enough here: its window is focused as well, and the
        // list of windows must not be empty.
        sim().desktop().focusWindow(sim().desktop().windowsOf(pid).constFirst());
    }
    // The clock belongs to the platform, so the time added here remains for the stages built
    // afterwards.
    void advance(double seconds) { sim().clock().advance(seconds); }

    // Starts a block and strays into another application `detours` times,
    // `strayFor` seconds each; a stray long enough for a nudge stays.
    void runBlock(int detours, double strayFor = 3) {
        const std::int32_t work =
            app(QStringLiteral("Planilla"), QStringLiteral("org.example.sheet"),
                QStringLiteral("Presupuesto Rivera.ods"));
        const std::int32_t stray =
            app(QStringLiteral("Noticias"), QStringLiteral("org.example.news"),
                QStringLiteral("Portada"));
        // The work application is in front before the block starts, so the block does not open on
        // the stray one.
        front(work);
        // The plan has to be ready before start(), which takes no plan of its own.
        coach().setPlanning(FocusController::Planning::ready(samplePlan()));
        coach().start();
        // 77 seconds of work pass before the first detour. Each short detour then adds 3 seconds
        // away and 30 back, so two of them bring the block to 143 seconds.
        advance(60 + 17);
        for (int n = 0; n < detours; ++n) {
            front(stray);
            advance(strayFor);
            // Leaves at once with the stray application still in front, and drops any detours that
            // remain. The nudge picture depends on this; going back to work would end the stray it
            // is about.
            if (strayFor >= FocusController::kNudgeAfter + 1) return;
            front(work);
            advance(30);
        }
    }

    // `view` in the coach's card, `width` wide, as its panel shows it.
    QWidget* card(QWidget* view, double width = FocusController::kCardWidth) {
        auto* card = new FocusCard(width, {}, view);
        // The host is local, so only the grabbed picture leaves this method.
        FocusCardHost host(card, {});
        host.setAttribute(Qt::WA_TranslucentBackground);
        // The height of 600 is provisional: the natural height is known only after the card has
        // been laid out at its real width.
        host.resize(int(width + 2 * FocusPanels::kSide), 600);
        host.show();
        QCoreApplication::processEvents();
        // The card's entrance, run to its end.
        for (QVariantAnimation* entrance : host.findChildren<QVariantAnimation*>())
            entrance->setCurrentTime(entrance->totalDuration());
        host.resize(host.width(),
                    int(card->naturalHeight() + FocusPanels::kTop + FocusPanels::kBelow));
        // Lets the new size reach the layout before the picture is taken.
        QCoreApplication::processEvents();
        return picture(host.grab());
    }
    // A widget as it is, `width` wide.
    QWidget* plain(QWidget* view, int width) {
        view->setAttribute(Qt::WA_TranslucentBackground);
        // With the width fixed, adjustSize() below can only settle the height.
        view->setFixedWidth(width);
        view->show();
        QCoreApplication::processEvents();
        view->adjustSize();
        QCoreApplication::processEvents();
        QWidget* shot = picture(view->grab());
        // The method takes ownership of the view. It is deleted here, after its pixels are copied
        // and while the stage it refers to still exists.
        delete view;
        return shot;
    }

  private:
    // The label has no parent, so whoever receives it owns it. It keeps pixels only and no link to
    // the coach, which is what lets a builder return it after its stage is gone.
    static QWidget* picture(const QPixmap& pixmap) {
        auto* label = new QLabel;
        label->setAttribute(Qt::WA_TranslucentBackground);
        label->setPixmap(pixmap);
        return label;
    }

    // Declared before the state, so it is destroyed after it: the handler that reads it lives
    // inside that state.
    QString judge_;
    std::unique_ptr<AppState> state_;
};

QWidget* planner(const QString& state) {
    Coach stage(sampleHistory());
    FocusController& coach = stage.coach();
    using P = FocusController::Planning;
    // "asking" matches none of these tests and shows the planning state a new coach starts with.
    if (state == QLatin1String("thinking")) coach.setPlanning(P::thinking());
    if (state == QLatin1String("ready")) coach.setPlanning(P::ready(samplePlan()));
    if (state == QLatin1String("question")) {
        coach.setPlanning(P::question(
            QStringLiteral("¿Qué parte del presupuesto: los precios, los escenarios o la carta?")));
    }
    if (state == QLatin1String("failed")) {
        coach.setPlanning(P::failed(QObject::tr(
            "No encontré Claude Code en este equipo. Instálalo y entra una vez con `claude` "
            "en la terminal.")));
    }
    return stage.card(new FocusPlannerView(coach));
}

QWidget* status(const QString& state) {
    Coach stage({}, QStringLiteral("{\"relevante\": false}"));
    // The first character is the number of detours: "2-detours" gives 2. Only a single digit can
    // be read this way.
    stage.runBlock(state.left(1).toInt());
    return stage.card(new FocusStatusView(stage.coach()));
}

QWidget* nudge(const QString& state) {
    // Both answers call the stray irrelevant. Only "claude" also carries a sentence to say;
    // without it the view has to use a fallback line.
    const QString judge =
        state == QLatin1String("claude")
            ? QStringLiteral(
                  "{\"relevante\": false, \"dice\": \"Las noticias siguen ahí en 40 "
                  "minutos. El presupuesto de Rivera, no tanto.\"}")
            : QStringLiteral("{\"relevante\": false}");
    Coach stage({}, judge);
    // One stray of 10 seconds, which must be at least kNudgeAfter + 1 for runBlock() to stop with
    // the stray in front.
    stage.runBlock(1, 10);
    return stage.card(new FocusNudgeView(stage.coach()), FocusPanels::kNudgeWidth);
}

QWidget* checkIn(const QString& state) {
    QList<FocusRecord> history;
    // The sample history has two blocks of today, so the one run below is the third. The other
    // states start with no history and show the first.
    if (state == QLatin1String("third")) history = sampleHistory();
    Coach stage(history, QStringLiteral("{\"relevante\": false}"));
    stage.runBlock(state == QLatin1String("clean") ? 0 : 2);
    // With the 77 seconds of a clean run this makes 25 minutes and 17 seconds, so finish() ends
    // the block before its planned 45 minutes.
    stage.advance(24 * 60);
    stage.coach().finish();
    auto* view = new FocusCheckInView(stage.coach());
    // Moves the view to its second step before the picture is taken.
    if (state == QLatin1String("why")) view->askWhy();
    return stage.card(view);
}

QWidget* weekCard(const QString& state) {
    // Stays empty for "empty", which shows the card without any block.
    QList<FocusRecord> records;
    if (state == QLatin1String("worse")) {
        // Equal minutes on both sides, 100 and 100, but 10 of them off now against none 8 days
        // ago.
        records = {block(1, 100, 10, 4, Result::done, {QStringLiteral("Charla")}),
                   block(8, 100, 0, 2, Result::done)};
    } else if (state == QLatin1String("even")) {
        // The two recent blocks add up to 60 + 40 = 100 minutes, the same as the older one, and
        // neither side has minutes off; only the detours differ.
        records = {block(0, 60, 0, 1, Result::done), block(1, 40, 0, 0, Result::progress),
                   block(8, 100, 0, 3, Result::done)};
    } else if (state == QLatin1String("sample")) {
        records = sampleHistory();
    }
    // The records go straight to the view, so this stage has an empty history and serves only to
    // draw the card.
    Coach stage({});
    return stage.card(new FocusWeekCardView(records, now()));
}

QWidget* menuRow(const QString& state) {
    Coach stage(state == QLatin1String("idle-empty") ? QList<FocusRecord>{} : sampleHistory());
    if (state == QLatin1String("running")) stage.runBlock(0);
    // Overrides the permission that the stage's constructor grants, so it must come after it.
    if (state == QLatin1String("no-permission")) stage.state().setAxTrusted(false);
    return stage.plain(new FocusMenuRow(stage.state(), stage.coach()), 324);
}

// Returns the live row of faces, not a picture of it: the faces need no coach, so nothing they use
// goes away when this returns.
QWidget* faces(const QString& state) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setSpacing(16);
    const QStringList moods =
        state == QLatin1String("fallback")
            ? QStringList{QStringLiteral("missing")}
            : QStringList{QStringLiteral("idea"),    QStringLiteral("thinking"),
                          QStringLiteral("focus"),   QStringLiteral("suspicious"),
                          QStringLiteral("working"), QStringLiteral("celebrating")};
    // "fallback" is drawn at 88 like the default; only "44pt" is smaller.
    const double size = state == QLatin1String("44pt") ? 44 : 88;
    for (const QString& mood : moods) layout->addWidget(new RambelFace(mood, size));
    return row;
}

}  // namespace

// The names must match what the builders compare with, and those of "focus-status" must begin with
// the number of detours.
std::vector<View> focusViews() {
    return {
        {QStringLiteral("rambel-face"),
         QStringLiteral("RambelFace in its six moods, and without an image"),
         {QStringLiteral("88pt"), QStringLiteral("44pt"), QStringLiteral("fallback")},
         faces},
        {QStringLiteral("focus-planner"),
         QStringLiteral("FocusPlannerView in each planning state"),
         {QStringLiteral("asking"), QStringLiteral("thinking"), QStringLiteral("ready"),
          QStringLiteral("question"), QStringLiteral("failed")},
         planner},
        {QStringLiteral("focus-status"),
         QStringLiteral("FocusStatusView with 0, 1 and 2 detours"),
         {QStringLiteral("0-detours"), QStringLiteral("1-detour"), QStringLiteral("2-detours")},
         status},
        {QStringLiteral("focus-nudge"),
         QStringLiteral("FocusNudgeView with Claude Code's line and with a fallback line"),
         {QStringLiteral("claude"), QStringLiteral("fallback")},
         nudge},
        {QStringLiteral("focus-check-in"),
         QStringLiteral("FocusCheckInView: first and third block of the day, the second step"),
         {QStringLiteral("first"), QStringLiteral("clean"), QStringLiteral("third"),
          QStringLiteral("why")},
         checkIn},
        {QStringLiteral("focus-week"),
         QStringLiteral("FocusWeekCardView against last week"),
         {QStringLiteral("empty"), QStringLiteral("worse"), QStringLiteral("even"),
          QStringLiteral("sample")},
         weekCard},
        {QStringLiteral("focus-menu-row"),
         QStringLiteral("FocusMenuRow idle and during a block"),
         {QStringLiteral("idle-empty"), QStringLiteral("idle"), QStringLiteral("running"),
          QStringLiteral("no-permission")},
         menuRow},
    };
}

}  // namespace ordivo::gallery
