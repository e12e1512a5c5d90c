/*
 * Opens the panel that fits the coach's state and turns what the person types into a plan through
 * Claude Code. The setters store a field and emit its signal, which is how changes reach the
 * views. propose collects the running applications, the window titles and the Tarvo tab, one after
 * the other, and then sends the prompt; planReplied turns the answer into a plan, a question or a
 * failure. These steps are asynchronous, so a request carries the value generation_ had when it
 * was made, and toggle raises that number to drop an answer still on its way.
 */
#include "focus/focus_controller.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "agents/ask_bubble.h"
#include "app/app_state.h"
#include "app/log.h"
#include "engine/window_index.h"
#include "focus/focus_block_views.h"
#include "focus/focus_panels.h"
#include "focus/focus_planner_view.h"
#include "focus/tarvo_tab.h"
#include "platform/applications.h"
#include "platform/executor.h"
#include "platform/json.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

constexpr int kWindowLines = 30;
constexpr int kTitleChars = 90;
constexpr int kDigestBlocks = 8;
const QString kPlanModel = QStringLiteral("sonnet");
constexpr double kPlanTimeout = 45;

}  // namespace

FocusController::FocusController(AppState& state)
    : state_(state), panels_(std::make_unique<FocusPanels>()) {
    calls_.claude = ClaudeOnce::run;
    calls_.tarvoTab = [](std::function<void(std::optional<QString>)> done) {
        TarvoTab::current(std::move(done));
    };
    calls_.tarvoPause = [] { TarvoTab::pausePlaying(); };
    history_ = FocusHistory::all();
    now_ = currentTime();
    // At the epoch, the refresh interval has long passed, so the first look at Tarvo asks for its
    // tab at once.
    tarvoAt_ = QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
    // closeMain only asks the panel to close; the view is forgotten here, when the panel reports
    // it.
    panels_->onMainClosed = [this] { mainView_.reset(); };
    mainViews_ = [](FocusController& coach, View view) -> QWidget* {
        switch (view) {
            case View::planner:
                return new FocusPlannerView(coach);
            case View::status:
                return new FocusStatusView(coach);
            case View::checkIn:
                break;
        }
        return new FocusCheckInView(coach);
    };
    nudgeViews_ = [](FocusController& coach) -> QWidget* { return new FocusNudgeView(coach); };
}

FocusController::~FocusController() {
    timer_.cancel();
}

FocusController& FocusController::shared() {
    return AppState::shared().focus();
}

QDateTime FocusController::currentTime() const {
    return Json::dateFromReferenceSeconds(Platform::current().loop().dateNow());
}

void FocusController::setPlanning(const Planning& planning) {
    if (planning_ == planning) return;
    planning_ = planning;
    Q_EMIT planningChanged();
}

// Sessions have no equality to test, so this signals on every call, also when tick stores an
// unchanged block again.
void FocusController::setSession(std::optional<Session> session) {
    session_ = std::move(session);
    Q_EMIT sessionChanged();
}

void FocusController::setNudge(std::optional<Nudge> nudge) {
    if (nudge_ == nudge) return;
    nudge_ = std::move(nudge);
    Q_EMIT nudgeChanged();
}

void FocusController::setCheckIn(std::optional<Session> checkIn) {
    checkIn_ = std::move(checkIn);
    Q_EMIT checkInChanged();
}

void FocusController::setNow(const QDateTime& now) {
    if (now_ == now) return;
    now_ = now;
    Q_EMIT nowChanged();
}

std::optional<FocusController::View> FocusController::mainView() const {
    return panels_->main() ? mainView_ : std::nullopt;
}

std::optional<double> FocusController::remaining() const {
    if (!session_) return std::nullopt;
    // With the end at 10:25:00, a time of 10:24:58.500 gives 1.5; once the end has passed, the
    // negative difference becomes 0.
    return std::max(0.0, now_.msecsTo(session_->ends) / 1000.0);
}

void FocusController::showMain(View view) {
    panels_->show(mainViews_(*this, view), kCardWidth);
    // Set after show, so that a close of the earlier panel reported during it cannot wipe the new
    // value; if no panel came up, it stays empty.
    mainView_ = panels_->main() ? std::optional<View>(view) : std::nullopt;
}

void FocusController::closeMain() {
    panels_->closeMain();
}

// A running block comes before a waiting check-in, and the planner opens only when there is
// neither. Closing the check-in panel does not clear checkIn_, so the next toggle brings it back.
void FocusController::toggle() {
    if (panels_->main()) {
        closeMain();
        return;
    }
    if (session_) {
        showMain(View::status);
    } else if (checkIn_) {
        showMain(View::checkIn);
    } else {
        // A fresh planner: whatever an earlier request still brings back
        // belongs to the conversation just thrown away.
        ++generation_;
        setPlanning(Planning::asking());
        dialog_.clear();
        showMain(View::planner);
    }
}

QStringList FocusController::openApps() const {
    Applications& apps = Platform::current().apps();
    const RunningApplication own = apps.currentProcess();
    QStringList names;
    for (const RunningApplication& app : apps.running()) {
        if (!app.isRegular() || app.localizedName.isEmpty()) continue;
        // This process may have no id of its own (a program run from a
        // build folder has no desktop entry): its pid tells it apart.
        if (app.pid == own.pid) continue;
        if (!own.bundleIdentifier.isEmpty() && app.bundleIdentifier == own.bundleIdentifier)
            continue;
        names.append(app.localizedName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Gathered off the main thread and from the Tarvo browser before the call.
struct FocusController::Context {
    QStringList apps;
    std::optional<FocusPlan> previous;
    QStringList dialog;
    QStringList windowLines;
};

// Blank text is dropped, and so is a request made while another is being worked on; neither adds a
// line to the dialog.
void FocusController::propose(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || planning_.kind == Planning::Kind::thinking) return;
    auto context = std::make_shared<Context>();
    context->apps = openApps();
    // Read before setPlanning(thinking) below, which replaces planning_ and with it the plan the
    // person wants changed.
    if (planning_.kind == Planning::Kind::ready) context->previous = planning_.plan;
    dialog_.append(QStringLiteral("Persona: ") + trimmed);
    // A copy, taken now: toggle may clear dialog_ while the request is still gathering.
    context->dialog = dialog_;
    QList<WindowIndex::Monitor> monitors;
    for (const Screen& s : state_.screens()) monitors.append({s.key, s.name, s.space});
    setPlanning(Planning::thinking());
    Log::info(QStringLiteral("foco: pidiendo plan"));

    const int generation = ++generation_;
    QPointer<FocusController> self(this);
    Platform& platform = Platform::current();
    platform.executor().run<QList<WindowIndex::Item>>(
        platform.loop(), [monitors] { return WindowIndex::all(monitors); },
        [self, context, generation](QList<WindowIndex::Item> items) {
            if (!self) return;
            // The cap counts lines kept, not windows seen, so untitled windows use up none of the
            // 30. A title equal to the application's name is skipped as well, since it would add
            // nothing. A title of 120 characters is cut to its first 90.
            for (const WindowIndex::Item& item : items) {
                if (context->windowLines.size() == kWindowLines) break;
                if (item.title.isEmpty() || item.title == item.appName) continue;
                context->windowLines.append(QStringLiteral("- ") + item.appName +
                                            QStringLiteral(" — ") + item.title.left(kTitleChars));
            }
            // The tab is asked for once the windows are in, and the prompt is put together in its
            // callback, when everything is at hand. No tab is a valid answer: the prompt then
            // leaves that part out.
            self->calls_.tarvoTab([self, context, generation](std::optional<QString> tab) {
                if (!self) return;
                const QString prompt =
                    planningPrompt(context->apps, context->windowLines, tab, self->history_,
                                   context->previous, context->dialog);
                self->calls_.claude(planningSystemPrompt(), prompt, kPlanModel, kPlanTimeout,
                                    [self, generation](ClaudeOnce::Answer reply) {
                                        if (self) self->planReplied(generation, reply);
                                    });
            });
        });
}

void FocusController::planReplied(int generation, const ClaudeOnce::Answer& reply) {
    // If a request got number 4 and toggle then raised generation_ to 5, the reply to 4 ends here
    // and the new planner stays as it is. The second test drops a reply that finds planning no
    // longer in the thinking state.
    if (generation != generation_ || planning_.kind != Planning::Kind::thinking) return;
    if (reply) {
        if (const std::optional<FocusPlan> plan = FocusPlan::parse(*reply)) {
            setPlanning(Planning::ready(*plan));
            return;
        }
        // Tried second, so a reply that reads as a plan is taken as one. The question joins the
        // dialog because the next propose sends the whole dialog, and the person's answer means
        // little without it.
        if (const std::optional<QString> question = FocusPlan::question(*reply)) {
            dialog_.append(QStringLiteral("Rambel: ") + *question);
            setPlanning(Planning::question(*question));
            return;
        }
    }
    // Reached with no reply and with one that is neither plan nor question. The person's line
    // stays in the dialog, so the next attempt sends it again along with the new text.
    setPlanning(Planning::failed(
        AskBubble::claudePath()
            ? tr("No me llegó un plan. Prueba otra vez o dilo con otras palabras.")
            : tr("No encontré Claude Code en este equipo. Instálalo y entra una vez con "
                 "`claude` en la terminal.")));
}

QString FocusController::planningPrompt(const QStringList& apps, const QStringList& windowLines,
                                        const std::optional<QString>& tab,
                                        const QList<FocusRecord>& history,
                                        const std::optional<FocusPlan>& previous,
                                        const QStringList& dialog) {
    const QString tabPart = tab ? QStringLiteral("\nPestaña activa de Tarvo: ") + *tab : QString();
    const QString historyPart =
        history.isEmpty() ? QString()
                          : QStringLiteral("\nSus últimos bloques:\n") +
                                FocusHistory::digest(history, kDigestBlocks) + QLatin1Char('\n');
    QString previousPart;
    if (previous) {
        previousPart =
            QStringLiteral("Tu plan anterior: ") +
            QString::fromUtf8(QJsonDocument(previous->toJson()).toJson(QJsonDocument::Compact)) +
            QLatin1Char('\n');
    }
    // The tab, the history and the earlier plan vanish when absent, each bringing its own line
    // breaks, while the headings for applications, windows and conversation stay even over an
    // empty list. Applications named Editor and Notas give "Apps abiertas: Editor, Notas." as the
    // first line.
    return QStringLiteral("Apps abiertas: ") + apps.join(QStringLiteral(", ")) +
           QStringLiteral(".\nVentanas abiertas:\n") + windowLines.join(QLatin1Char('\n')) +
           tabPart + QLatin1Char('\n') + historyPart + QStringLiteral("\n\n") + previousPart +
           QStringLiteral("Conversación:\n") + dialog.join(QLatin1Char('\n'));
}

// The reply has two allowed forms, a plan object or one with just `pregunta`, and planReplied
// tries them in that order. FocusPlan has to find these keys in the reply, so they can't be
// renamed here alone.
QString FocusController::planningSystemPrompt() {
    return QStringLiteral(
        "Eres Rambel the Lion, el coach de foco de Ordivo. Hablas claro, directo y con humor "
        "fino; nada de frases motivacionales ni de gurú. Le ayudas a una persona a encerrarse en "
        "UNA tarea durante un bloque. Devuelve SOLO un objeto JSON, sin texto alrededor, con "
        "estas claves: \"tarea\" (la tarea en una línea concreta, máximo 70 caracteres), "
        "\"terminado\" (qué significa terminado, verificable, una línea), \"primer_paso\" (la "
        "primera acción física de menos de 2 minutos), \"minutos\" (entero entre 10 y 90; 25 si "
        "no lo dice), \"apps\" (nombres exactos de las apps abiertas que sirven para la tarea; "
        "solo de la lista que te paso), \"palabras\" (3 a 8 palabras o nombres propios que "
        "aparecerían en el título de una pestaña del navegador que sí es de la tarea; nada "
        "genérico como \"google\" o \"docs\", y nunca el nombre de la empresa o la marca de la "
        "persona, que sale en casi todas sus pestañas), \"dice\" (lo que le dices al "
        "proponerlo: una o dos frases cortas, en el idioma de la persona, para decir en voz "
        "alta; si habla español, en español neutro y con tú). Si la tarea es enorme, el bloque "
        "es solo un pedazo y \"terminado\" es ese pedazo. Te paso las ventanas abiertas (app — "
        "título) solo como contexto: sirven para entender nombres o siglas (un cliente, un "
        "proyecto que aparece en un título) y para elegir \"apps\" y \"palabras\". NUNCA "
        "inventes la tarea ni la saques de una ventana cualquiera. Si con lo que dijo la "
        "persona no sabes con certeza qué va a hacer en este bloque y cuándo está terminado, no "
        "armes plan: devuelve SOLO {\"pregunta\": \"una sola pregunta corta y concreta, en el "
        "idioma de la persona, como Rambel\"}. Si ya contestó lo suficiente, arma el plan. Si "
        "te paso su historial de bloques, úsalo para calibrar, sin regañar: si casi siempre "
        "termina los bloques de cierto largo, propón unos 10 minutos más; si en algo parecido "
        "marcó \"no avanzó\" dos veces seguidas, achica el pedazo y haz el primer paso todavía "
        "más obvio; si dejó lo que lo frenó, arma el primer paso para esquivar eso. Menciónalo "
        "en \"dice\" solo si cambia el plan, en media frase.");
}

}  // namespace ordivo
