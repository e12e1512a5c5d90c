// The running block: the one-second tick that judges the window in front,
// the nudge, going back to the task, the end of the block and its check-in.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QWidget>
#include <cmath>

#include "app/ax.h"
#include "app/log.h"
#include "engine/window_index.h"
#include "focus/focus_controller.h"
#include "focus/focus_format.h"
#include "focus/focus_panels.h"
#include "platform/applications.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

const QString kTarvo = QStringLiteral("com.tarvo.browser");
// Our own process has no application id of its own on some sessions; the
// coach must still see its own panels as neutral.
const QString kOwnId = QStringLiteral("com.quentar.ordivo");
const QString kJudgeModel = QStringLiteral("haiku");
constexpr double kJudgeTimeout = 25;

}  // namespace

// Starts the ready plan as a new block, replacing one that still runs. What the last block left in
// the controller's members is cleared here, while verdicts, lines and counts start empty with the
// new Session.
void FocusController::start() {
    if (planning_.kind != Planning::Kind::ready) return;
    Session block;
    block.plan = planning_.plan;
    block.started = currentTime();
    block.ends = block.started.addSecs(qint64(block.plan.minutes) * 60);
    block.serial = ++serial_;
    offSince_.reset();
    nudgedAt_.clear();
    lastOn_.reset();
    // Answers still under way belong to an earlier block.
    asking_.clear();
    setNow(block.started);
    setSession(block);
    closeMain();
    Log::info(QStringLiteral("foco: arranca un bloque de %1 min").arg(block.plan.minutes));
    // An earlier timer left running would tick as well, and each tick off the task counts as a
    // second.
    timer_.cancel();
    QPointer<FocusController> self(this);
    timer_ = Platform::current().loop().every(kTick, [self] {
        if (self) self->tick();
    });
}

// Describes the window in front for the judge, or gives nothing when no application is in front.
// `element` is filled only if the focused window belongs to that application; otherwise the title
// stays empty, unless Tarvo supplies one, and tick has no window to remember.
std::optional<FocusWindow> FocusController::frontWindow(std::int32_t& pid,
                                                        std::optional<AXElement>& element) {
    Applications& apps = Platform::current().apps();
    const std::optional<RunningApplication> front = apps.frontmost();
    if (!front) return std::nullopt;
    pid = front->pid;
    FocusWindow window;
    window.app = front->localizedName;
    window.bundle = front->pid == apps.currentProcess().pid ? kOwnId : front->bundleIdentifier;
    if (const std::optional<AX::FocusedWindow> focused = AX::focusedWindow();
        focused && focused->pid == front->pid) {
        element = focused->el;
        window.title =
            AX::attribute<QString>(focused->el, QStringLiteral("AXTitle")).value_or(QString());
    }
    // The tab's title replaces the window's once Tarvo has given one. The request is asynchronous,
    // so a tick can be judging by an earlier answer.
    if (window.bundle == kTarvo) {
        refreshTarvo();
        if (tarvoTitle_) window.title = *tarvoTitle_;
    }
    return window;
}

// Keeps one request at a time and leaves more than 2 seconds between them, counted from when the
// last answered one was asked. Asked at 10:00:00, it skips a tick at 10:00:02 and asks again at
// 10:00:03.
void FocusController::refreshTarvo() {
    if (tarvoAsking_ || now_ <= tarvoAt_.addMSecs(qint64(kTarvoRefresh * 1000))) return;
    tarvoAsking_ = true;
    const QDateTime asked = currentTime();
    QPointer<FocusController> self(this);
    calls_.tarvoTab([self, asked](std::optional<QString> title) {
        if (!self) return;
        self->tarvoAt_ = asked;
        self->tarvoTitle_ = std::move(title);
        self->tarvoAsking_ = false;
    });
}

void FocusController::tick() {
    setNow(currentTime());
    if (!session_) return;
    if (now_ >= session_->ends) {
        finish();
        return;
    }
    std::int32_t pid = 0;
    std::optional<AXElement> element;
    const std::optional<FocusWindow> window = frontWindow(pid, element);
    if (!window) return;
    // offPlan writes its counts into this copy, which is stored once at the end of the tick.
    Session block = *session_;
    const FocusVerdict verdict = FocusJudge::judge(*window, block.plan, block.verdicts);
    switch (verdict.kind) {
        case FocusVerdict::Kind::relevant:
            offSince_.reset();
            if (element) lastOn_ = LastOn{*element, pid};
            if (nudge_) {
                setNudge(std::nullopt);
                panels_->closeNudge();
            }
            break;
        // Neutral ends the stretch off the task but leaves an open nudge up, since the coach's own
        // panel coming to the front must not close it.
        case FocusVerdict::Kind::neutral:
            offSince_.reset();
            break;
        case FocusVerdict::Kind::ask:
            offSince_.reset();
            ask(*window, verdict.key);
            // The answer may have come at once and been stored already.
            if (session_) {
                block.verdicts = session_->verdicts;
                block.lines = session_->lines;
            }
            break;
        case FocusVerdict::Kind::off:
            offPlan(block, *window, pid);
            break;
    }
    // Without this check, storing the copy after the block ended or another began would bring the
    // old one back.
    if (session_ && session_->serial == block.serial) setSession(block);
}

// Runs once for each tick spent off the task, so with a one-second tick offSeconds counts seconds.
// A detour counts once per stretch: moving straight from one stray window to another keeps
// offSince_ and adds none.
void FocusController::offPlan(Session& block, const FocusWindow& window, std::int32_t pid) {
    block.offSeconds += 1;
    if (!offSince_) {
        offSince_ = now_;
        block.detours += 1;
    }
    const QString key = FocusJudge::key(window);
    // Off since 10:00:00, the nudge comes at 10:00:08 at the earliest. After that, nudges for the
    // same key keep 120 seconds apart, while a different window isn't held back by that wait.
    if (offSince_->msecsTo(now_) < qint64(kNudgeAfter * 1000)) return;
    if (nudge_) return;
    if (const auto at = nudgedAt_.constFind(key);
        at != nudgedAt_.cend() && at->msecsTo(now_) < qint64(kNudgeSpacing * 1000))
        return;
    nudgedAt_.insert(key, now_);
    block.distractions.append(FocusJudge::label(window));
    const QString line = block.lines.value(key, fallbackLine(window.app));
    // Stored before the view is built, as the factory gets only the controller and the view has to
    // find the nudge there.
    setNudge(Nudge{window.app, line, pid, key});
    Log::info(QStringLiteral("foco: aviso"));
    panels_->showNudge(nudgeViews_(*this));
}

QString FocusController::fallbackLine(const QString& app) {
    return fallbackLine(app, int(QRandomGenerator::global()->bounded(3)));
}

QString FocusController::fallbackLine(const QString& app, int which) {
    switch (which) {
        case 0:
            return tr("¿%1? Eso no estaba en el plan.").arg(app);
        case 1:
            return tr("Te vi entrar a %1. Yo no vi nada si vuelves ya.").arg(app);
        default:
            return tr("%1 puede esperar. Tu tarea no tanto.").arg(app);
    }
}

bool FocusController::raiseLastOn() {
    if (!lastOn_) return false;
    WindowIndex::bringToFront(lastOn_->pid, lastOn_->window);
    return true;
}

// Raises the last window judged relevant in the block; if there has been none, activates the first
// running application that FocusJudge counts among the plan's. nudge_ is read first because
// closeNudge clears it.
void FocusController::goBack() {
    if (nudge_ && nudge_->key.startsWith(kTarvo)) calls_.tarvoPause();
    if (!raiseLastOn() && session_) {
        Applications& apps = Platform::current().apps();
        for (const RunningApplication& app : apps.running()) {
            if (app.isRegular() && FocusJudge::isPlanApp(app.localizedName, session_->plan)) {
                apps.activate(app.pid);
                break;
            }
        }
    }
    closeNudge();
}

void FocusController::allowDistraction() {
    if (!nudge_ || !session_) return;
    Session block = *session_;
    // The verdict is kept in the block, so it goes when the block does and the next one starts
    // without it.
    block.verdicts.insert(nudge_->key, true);
    setSession(block);
    closeNudge();
}

void FocusController::closeNudge() {
    setNudge(std::nullopt);
    // Gives the person a fresh 8 seconds. If they stay off the task, the next tick that finds them
    // there opens a new stretch and counts another detour.
    offSince_.reset();
    panels_->closeNudge();
}

void FocusController::finish() {
    if (!session_) return;
    timer_.cancel();
    timer_ = {};
    const Session ended = *session_;
    setSession(std::nullopt);
    asking_.clear();
    closeNudge();
    setCheckIn(ended);
    // The timer is stopped, so now_ rests at the end of the block. record measures by it, and the
    // time spent answering the check-in doesn't count.
    setNow(currentTime());
    Log::info(QStringLiteral("foco: termina el bloque"));
    showMain(View::checkIn);
}

void FocusController::record(FocusRecord::Result result, const std::optional<QString>& blocker) {
    if (!checkIn_) return;
    // This refers into checkIn_, so the check-in may be cleared only after the entry has been
    // filled.
    const Session& block = *checkIn_;
    FocusRecord entry;
    entry.date = block.started;
    entry.task = block.plan.task;
    entry.plannedMinutes = block.plan.minutes;
    entry.minutes = blockMinutes(block, now_);
    entry.offMinutes = FocusFormat::minutes(block.offSeconds);
    entry.detours = block.detours;
    entry.result = result;
    entry.distractions = block.distractions;
    if (blocker && !blocker->trimmed().isEmpty()) entry.blocker = blocker->trimmed();
    FocusHistory::append(entry);
    history_.append(entry);
    Q_EMIT historyChanged();
    setCheckIn(std::nullopt);
    closeMain();
}

// A block planned from 10:00 to 10:25 whose last tick comes at 11:10 measures 1500 seconds, not
// 4200; one ended at 10:12 measures 720.
int FocusController::blockMinutes(const Session& block, const QDateTime& ended) {
    return FocusFormat::minutes(block.started.msecsTo(std::min(ended, block.ends)) / 1000.0);
}

void FocusController::ask(const FocusWindow& window, const QString& key) {
    if (!session_ || asking_.contains(key)) return;
    // Marked before the call, because the answer may come at once and judged removes the mark.
    // While the mark is there, later ticks don't ask about this key again.
    asking_.insert(key);
    const int serial = session_->serial;
    QPointer<FocusController> self(this);
    calls_.claude(judgingSystemPrompt(), judgingPrompt(session_->plan, window), kJudgeModel,
                  kJudgeTimeout, [self, key, serial](ClaudeOnce::Answer reply) {
                      if (self) self->judged(key, serial, reply);
                  });
}

void FocusController::judged(const QString& key, int serial, const ClaudeOnce::Answer& reply) {
    asking_.remove(key);
    // An answer about another block's window says nothing about this one.
    if (!session_ || session_->serial != serial) return;
    std::optional<QJsonObject> answer;
    if (reply) {
        if (const std::optional<QByteArray> slice = FocusText::firstObject(*reply)) {
            const QJsonDocument document = QJsonDocument::fromJson(*slice);
            if (document.isObject()) answer = document.object();
        }
    }
    // Anything but a real JSON boolean counts as on the task, so a failed or odd reply brings no
    // nudge: {"relevante": "false"} holds a string and gives true.
    const QJsonValue relevant = answer ? answer->value(QStringLiteral("relevante")) : QJsonValue();
    const bool verdict = relevant.isBool() ? relevant.toBool() : true;
    Session block = *session_;
    block.verdicts.insert(key, verdict);
    const QJsonValue says = answer ? answer->value(QStringLiteral("dice")) : QJsonValue();
    // An empty sentence isn't stored, so offPlan uses a fallback line instead.
    if (says.isString() && !says.toString().isEmpty()) block.lines.insert(key, says.toString());
    setSession(block);
    const QString outcome = !answer   ? QStringLiteral("sin respuesta, cuenta como de la tarea")
                            : verdict ? QStringLiteral("de la tarea")
                                      : QStringLiteral("fuera");
    Log::info(QStringLiteral("foco: Claude juzgó ") + key + QStringLiteral(": ") + outcome);
}

QString FocusController::judgingPrompt(const FocusPlan& plan, const FocusWindow& window) {
    return QStringLiteral("Juzga esta ventana. Responde solo el JSON.\nTarea del bloque: ") +
           plan.task + QStringLiteral("\nTerminado es: ") + plan.done +
           QStringLiteral("\nVentana adelante: app \"") + window.app +
           QStringLiteral("\", título \"") + window.title + QLatin1Char('"');
}

// judged reads `relevante` and `dice` from the reply, so both names and the true or false type
// have to stay in step with it. In doubt the window counts as relevant, here as in judged.
QString FocusController::judgingSystemPrompt() {
    return QStringLiteral(
        "Eres Rambel the Lion, coach de foco, y eres un clasificador: no conversas, no "
        "explicas, no pides nada. Recibes la tarea de un bloque de trabajo y la ventana que la "
        "persona tiene adelante, y decides si esa ventana sirve para la tarea. Ante la duda "
        "razonable (documentación, herramientas de trabajo, buscar algo de la tarea) es "
        "relevante. Redes, videos, noticias, compras y chats personales no lo son salvo que la "
        "tarea sea eso. Devuelve SOLO JSON: {\"relevante\": true|false, \"dice\": \"si no es "
        "relevante, una frase corta y con humor fino para devolver a la persona a su tarea, en "
        "su idioma (si es español, neutro y con tú), nombrando la tarea; si es relevante, "
        "vacío\"}.");
}

}  // namespace ordivo
