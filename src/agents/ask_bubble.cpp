/*
 * Takes a pointed element through to an answer: opening places a panel beside the element, asking
 * starts a child process fed with one JSON line, and the lines it prints become edits of the
 * model, which the view follows. process_ decides whose output counts, so a child no longer stored
 * there may run on while its lines and its exit are ignored. The session id found in the output
 * goes to the next child and makes the next question a follow-up. open() begins with close(), and
 * close() with stop(), so one conversation is taken down before the next is built.
 */
#include "agents/ask_bubble.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <algorithm>
#include <cmath>
#include <utility>

#include "agents/ask_view.h"
#include "agents/mcp_tools.h"
#include "app/log.h"
#include "app/panels/floating_panel.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// Enough of standard error to show its last characters once trimmed; the
// rest is dropped as it arrives, so a child that writes without end costs
// no more than this.
constexpr qsizetype kStderrKept = 64 * 1024;

QString missingProgramText() {
    return QStringLiteral(
        "No encontré Claude Code en este equipo. Instálalo y entra una vez con `claude` en la "
        "terminal.");
}

QString pointingIntro() {
    return QStringLiteral(
        "Señalé esto en mi pantalla. La imagen es su ventana: lo señalado va en un recuadro "
        "naranja y el punto naranja es donde hice clic.");
}

QJsonObject textBlock(const QString& text) {
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

QJsonObject imageBlock(const QByteArray& png) {
    return {{QStringLiteral("type"), QStringLiteral("image")},
            {QStringLiteral("source"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("base64")},
                         {QStringLiteral("media_type"), QStringLiteral("image/png")},
                         {QStringLiteral("data"), QString::fromLatin1(png.toBase64())}}}};
}

// A missing key and a value of another type both give an empty string, so callers can compare the
// result without testing the type first.
QString stringOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

}  // namespace

// One Claude Code child with what is kept of its output between reads.
class AskBubble::Child final : public QProcess {
  public:
    explicit Child(QObject* parent) : QProcess(parent) {}
    LineSplitter splitter;
    // Raw bytes, decoded only when the child has ended, so a character split between two reads is
    // whole by then.
    QByteArray errors;

    // Takes what standard error holds now, keeping only its tail.
    void takeErrors() {
        errors.append(readAllStandardError());
        // With 60 KiB kept and 10 KiB arriving, the buffer holds 70 KiB for a moment and its
        // oldest 6 KiB are removed.
        if (errors.size() > kStderrKept) errors.remove(0, errors.size() - kStderrKept);
    }
};

AskBubble::AskBubble() = default;

AskBubble::~AskBubble() {
    // The panel's view works on model_, so the panel goes while the model still exists. With no
    // bubble open this deletes null, which does nothing.
    delete panel_.data();
    process_ = nullptr;
    // Children still running are ended here, while the model they would
    // report to still exists; their notices no longer reach this object.
    for (QProcess* child : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        // Only connections to this object are cut. The child's own connection, which drains
        // standard error, stays. The loop also reaches children that stop() merely asked to end.
        disconnect(child, nullptr, this, nullptr);
        child->kill();
        child->waitForFinished(-1);
        delete child;
    }
}

std::optional<QString> AskBubble::claudePath() {
    const QString home = Platform::current().paths().home();
    const QString candidates[] = {
        home + QStringLiteral("/.local/bin/claude"),
        home + QStringLiteral("/.claude/local/claude"),
        QStringLiteral("/opt/homebrew/bin/claude"),
        QStringLiteral("/usr/local/bin/claude"),
    };
    for (const QString& path : candidates) {
        // access() follows links and asks about this user's right to run it;
        // a folder is not a program.
        const QByteArray native = QFile::encodeName(path);
        if (::access(native.constData(), X_OK) == 0 && QFileInfo(path).isFile()) return path;
    }
    return std::nullopt;
}

QProcessEnvironment AskBubble::childEnvironment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Replaces the inherited PATH instead of extending it; variables not named in this function
    // reach the child as Ordivo has them.
    env.insert(QStringLiteral("PATH"),
               home + QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_CLAUDE_MDS"), QStringLiteral("1"));
    env.insert(QStringLiteral("CLAUDE_CODE_DISABLE_AUTO_MEMORY"), QStringLiteral("1"));
    env.insert(QStringLiteral("MAX_THINKING_TOKENS"), QStringLiteral("0"));
    return env;
}

FloatingPanel* AskBubble::panel() const {
    return panel_;
}

AskView* AskBubble::view() const {
    if (!panel_ || !panel_->contentView()) return nullptr;
    return qobject_cast<AskView*>(panel_->contentView()->rootView());
}

std::optional<QString> AskBubble::imageName() const {
    const std::optional<Pointed>& context = model_.context();
    if (!context || !context->image) return std::nullopt;
    return QFileInfo(*context->image).fileName();
}

Rect AskBubble::elementRect(const Pointed& pointed, double firstScreenTop) {
    const Rect frame = pointed.frame.standardized();
    // Strictly larger: an element of 600 by 400 is exactly 240000 and keeps its frame, while 601
    // by 400 is reduced to a point of no size at the click.
    if (frame.width() * frame.height() > largeElementArea) {
        return Rect(pointed.click.x, firstScreenTop - pointed.click.y, 0, 0);
    }
    // The pointed frame measures y downwards and the result upwards. With the first screen's top
    // at 900, a frame from y 100 to 140 becomes 760 to 800.
    return Rect(frame.minX(), firstScreenTop - frame.maxY(), frame.width(), frame.height());
}

Rect AskBubble::panelFrame(const Rect& element, const Rect& visible) {
    // The panel is wider than the card by sideRoom on each side. For an element ending at 500, x
    // is 470 and the card spans 510 to 910, leaving the gap of 10.
    double x = element.maxX() + elementGap - sideRoom;
    if (visible.maxX() < x + panelWidth - sideRoom) {
        // The card would pass the right edge, so it goes to the element's left. For an element
        // starting at 450, x is 0 and the card ends at 440.
        x = element.minX() - elementGap - panelWidth + sideRoom;
    }
    x = std::max(x, visible.minX() - sideRoom + edgeMargin);
    // The right edge is applied last, so it wins when the visible frame is too narrow to keep both
    // margins.
    x = std::min(x, visible.maxX() - panelWidth + sideRoom - edgeMargin);
    // Here y grows upwards: the card's top lines up with the element's top, or stays edgeMargin
    // under the visible top. The bottom is left to resizedFrame, which gets the card's real
    // height.
    const double top = std::min(visible.maxY() + topRoom - edgeMargin, element.maxY() + topRoom);
    return Rect(x, top - panelHeight, panelWidth, panelHeight);
}

Rect AskBubble::resizedFrame(const Rect& frame, double cardHeight,
                             const std::optional<Rect>& visible) {
    const double height = std::round(cardHeight + topRoom + bottomRoom);
    // Differences of up to half a point return the very same frame, which lets resize() see that
    // there is nothing to set.
    if (std::abs(frame.height() - height) <= 0.5) return frame;
    double y = frame.maxY() - height;
    // y + bottomRoom is the card's bottom. If it falls too low the whole panel is lifted and its
    // top moves after all: with a top at 300, a card of 400 and a visible bottom at 0, y goes from
    // -184 to -48, which puts the card's bottom at 8.
    if (visible && y + bottomRoom < visible->minY() + edgeMargin) {
        y = visible->minY() + edgeMargin - bottomRoom;
    }
    return Rect(frame.x(), y, frame.width(), height);
}

QString AskBubble::systemPrompt() {
    return QStringLiteral(
        "Contestas en una burbuja pequeña que aparece junto a algo que la persona señaló en su "
        "pantalla. Te llega una captura de la ventana (lo señalado va en un recuadro naranja) y "
        "lo que dice el elemento. Responde en el idioma de la pregunta, corto y al grano: dos a "
        "seis líneas, sin encabezados ni tablas. Usa **negritas** y `código` solo cuando ayuden. "
        "Si te falta información, dilo o busca en la web. No tienes acceso a archivos ni a "
        "comandos del equipo.");
}

// The stream_event lines that make an answer grow in handle() depend on the partial messages flag;
// without it the text would come at once with the result line.
QStringList AskBubble::arguments(const std::optional<QString>& session) {
    QStringList args = {
        QStringLiteral("-p"),
        QStringLiteral("--input-format"),
        QStringLiteral("stream-json"),
        QStringLiteral("--output-format"),
        QStringLiteral("stream-json"),
        QStringLiteral("--verbose"),
        QStringLiteral("--include-partial-messages"),
        QStringLiteral("--model"),
        QStringLiteral("sonnet"),
        QStringLiteral("--effort"),
        QStringLiteral("low"),
        QStringLiteral("--system-prompt"),
        systemPrompt(),
        QStringLiteral("--tools"),
        QStringLiteral("WebSearch"),
        QStringLiteral("--allowedTools"),
        QStringLiteral("WebSearch"),
        QStringLiteral("--strict-mcp-config"),
        QStringLiteral("--setting-sources"),
        QStringLiteral("project"),
    };
    // Each question has a new process that knows nothing of the earlier ones; the resumed session
    // is what carries them over.
    if (session) args << QStringLiteral("--resume") << *session;
    return args;
}

QByteArray AskBubble::inputLine(const QString& question, const std::optional<Pointed>& context,
                                bool followUp) {
    QJsonArray blocks;
    // A resumed session already holds the capture and the summary, so they are not sent twice.
    if (followUp || !context) {
        blocks.append(textBlock(question));
    } else {
        if (context->image) {
            // If no preview can be made, the message still goes out with its text block alone.
            if (const std::optional<QByteArray> png = MCPTools::preview(*context->image)) {
                blocks.append(imageBlock(*png));
            }
        }
        blocks.append(textBlock(pointingIntro() + QStringLiteral("\n\n") + context->summary() +
                                QStringLiteral("\n\nPregunta: ") + question));
    }
    // JSON escapes line feeds inside the question and the compact form adds none, so the one
    // appended at the end is the only one in the message.
    const QJsonObject message{
        {QStringLiteral("type"), QStringLiteral("user")},
        {QStringLiteral("message"), QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                {QStringLiteral("content"), blocks}}}};
    // What the user pointed at travels only here, as the content of the one
    // input line: never among the child's arguments.
    return QJsonDocument(message).toJson(QJsonDocument::Compact) + '\n';
}

QString AskBubble::workingFolder() {
    return Platform::current().paths().appFolder() + QStringLiteral("/Preguntas");
}

void AskBubble::open(const Pointed& pointed) {
    // Must come before the new context is stored: close() deletes the capture of whatever context
    // the model holds.
    close();
    Log::info(QStringLiteral("preguntar: burbuja sobre ") + pointed.app);
    model_.setContext(pointed);
    model_.setTurns({});
    // A session left over from the last bubble would turn the first question into a follow-up,
    // sent without the capture or the summary.
    session_.reset();

    const Displays& displays = Platform::current().displays();
    const QList<DisplayInfo> screens = displays.screens();
    const double firstTop = screens.isEmpty() ? 0 : screens.first().frame.maxY();
    const Rect element = elementRect(pointed, firstTop);
    const std::optional<DisplayInfo> display =
        displays.screenAt(Point{element.midX(), element.midY()});
    // The context is already stored, so ask() still works through the model when there is no
    // screen for a panel.
    if (!display) return;

    auto* panel =
        new FloatingPanel(panelFrame(element, display->visibleFrame), QStringLiteral("Preguntar"),
                          panelLevel, FloatingPanel::allDesktopsBehavior);
    panel->setShadowMargins(QMargins(int(sideRoom), int(topRoom), int(sideRoom), int(bottomRoom)));
    // The view's callbacks hold this guarded pointer, so they do nothing once the bubble is gone;
    // a send then reports false and the typed text stays in the input line.
    const QPointer<AskBubble> self(this);
    auto* view = new AskView(
        model_, [self](const QString& text) { return self ? self->ask(text) : false; },
        [self] {
            if (self) self->stop();
        },
        [self] {
            if (self) self->close();
        },
        [self](double height) {
            if (self) self->resize(height);
        });
    panel->setContentView(new FirstMouseHostingView(view));
    // Stored before the panel is shown, because resize() drops any height the view reports while
    // panel_ is null.
    panel_ = panel;
    panel->orderFrontRegardless();
    // Keys reach the bubble without bringing Ordivo forward.
    panel->makeKey();
    view->focusInput();
}

void AskBubble::close() {
    stop();
    if (panel_) {
        FloatingPanel* panel = panel_;
        // The panel lives on until the event loop deletes it, but from here panel() and view()
        // already report none.
        panel_ = nullptr;
        panel->orderOut();
        // Esc closes the bubble from inside its own key handler.
        panel->deleteLater();
    }
    if (const std::optional<Pointed>& context = model_.context(); context && context->image) {
        // A child gets the picture inside its input line, not as a path, so none depends on this
        // file.
        QFile::remove(*context->image);
    }
    model_.setContext(std::nullopt);
}

bool AskBubble::ask(const QString& text) {
    const QString question = text.trimmed();
    if (question.isEmpty() || model_.busy() || !model_.context()) return false;
    // Added before the program is looked for, so that a missing program shows as a failed answer
    // under its question. That case also returns true, and the view clears its input.
    model_.addTurn({QUuid::createUuid(), question, QString(), false});
    const std::optional<QString> program = claudePath();
    if (!program) {
        model_.finishLast(missingProgramText(), true);
        return true;
    }
    // If an earlier child ended without naming a session, this is still false and the capture and
    // summary are sent again.
    const QByteArray line = inputLine(question, model_.context(), session_.has_value());
    // Set before launch(), which clears it through finishLast when the program cannot start; set
    // afterwards, it would stay on with no child running.
    model_.setBusy(true);
    launch(*program, line);
    return true;
}

void AskBubble::launch(const QString& program, const QByteArray& line) {
    // mkpath also succeeds when the folder exists. After a failure the flag stays false and the
    // next launch tries again.
    if (!folderMade_) folderMade_ = QDir().mkpath(workingFolder());
    auto* child = new Child(this);
    child->setProgram(program);
    child->setArguments(arguments(session_));
    child->setWorkingDirectory(workingFolder());
    child->setProcessEnvironment(AskBubble::childEnvironment(Platform::current().paths().home()));
    connect(child, &QProcess::readyReadStandardOutput, this, [this, child] { readOutput(child); });
    // Standard error is read as it comes: a child that writes more than a
    // pipe holds would otherwise wait for us forever.
    connect(child, &QProcess::readyReadStandardError, child, [child] { child->takeErrors(); });
    connect(child, &QProcess::finished, this,
            [this, child](int exitCode, QProcess::ExitStatus) { childEnded(child, exitCode); });
    child->start();
    // A child that fails to start sends no finished notice, so its turn is ended here. process_
    // does not point to it yet, which makes the direct delete possible.
    if (!child->waitForStarted(-1)) {
        const QString reason = child->errorString();
        delete child;
        model_.finishLast(QStringLiteral("No pude abrir Claude Code: ") + reason, true);
        return;
    }
    process_ = child;
    child->write(line);
    // Takes effect once the pending bytes are written; the child then sees the end of its input
    // and knows that no second message follows.
    child->closeWriteChannel();
}

void AskBubble::readOutput(Child* child) {
    // One read may complete several lines or none. A forgotten child is drained here as well, and
    // handle() discards what it says.
    for (const QJsonObject& line : child->splitter.feed(child->readAllStandardOutput())) {
        handle(line, child);
    }
}

void AskBubble::childEnded(Child* child, int status) {
    // Every line the child printed is applied before its end is.
    readOutput(child);
    child->takeErrors();
    finished(child, status, QString::fromUtf8(child->errors));
    // This runs inside the child's own finished signal, so the deletion has to wait for the event
    // loop.
    child->deleteLater();
}

void AskBubble::handle(const QJsonObject& line, const QProcess* from) {
    if (!process_ || process_ != from) return;
    const QJsonValue type = line.value(QStringLiteral("type"));
    if (!type.isString()) return;
    if (type.toString() == QLatin1String("system")) {
        if (line.value(QStringLiteral("subtype")) != QJsonValue(QStringLiteral("init"))) return;
        const QJsonValue id = line.value(QStringLiteral("session_id"));
        // Taken from the first lines already, so that an answer stopped halfway can still be
        // followed up.
        if (id.isString()) session_ = id.toString();
    } else if (type.toString() == QLatin1String("stream_event")) {
        const QJsonObject event = line.value(QStringLiteral("event")).toObject();
        const QString kind = stringOf(event, "type");
        if (kind == QLatin1String("content_block_start")) {
            const QJsonObject block = event.value(QStringLiteral("content_block")).toObject();
            if (stringOf(block, "type") != QLatin1String("text")) return;
            const QList<AskModel::Turn>& turns = model_.turns();
            // A new text block after earlier text starts after a blank line.
            if (!turns.isEmpty() && !turns.last().answer.isEmpty()) {
                model_.appendToLast(QStringLiteral("\n\n"));
            }
        } else if (kind == QLatin1String("content_block_delta")) {
            const QJsonObject delta = event.value(QStringLiteral("delta")).toObject();
            const QJsonValue text = delta.value(QStringLiteral("text"));
            // Deltas of other kinds, such as the arguments of a search, are not part of the
            // answer.
            if (stringOf(delta, "type") == QLatin1String("text_delta") && text.isString()) {
                model_.appendToLast(text.toString());
            }
        }
    } else if (type.toString() == QLatin1String("result")) {
        const QJsonValue id = line.value(QStringLiteral("session_id"));
        if (id.isString()) session_ = id.toString();
        const QString result = stringOf(line, "result").trimmed();
        const QJsonValue error = line.value(QStringLiteral("is_error"));
        const bool failed = error.isBool() && error.toBool();
        // The result's text replaces what was streamed; an empty result without an error leaves
        // the streamed text standing. The turn ends here, yet process_ stays set until the child
        // exits or a new question takes its place.
        if (!result.isEmpty()) {
            model_.finishLast(result, failed);
        } else if (failed) {
            model_.finishLast(QStringLiteral("Claude devolvió un error."), true);
        } else {
            model_.finishLast(std::nullopt, false);
        }
    }
}

void AskBubble::finished(const QProcess* child, int status, const QString& stderrText) {
    if (!process_ || process_ != child) return;
    process_ = nullptr;
    // The result line has already ended the turn, so the exit adds nothing.
    if (!model_.busy()) return;
    Log::info(QStringLiteral("preguntar: claude salió con %1 sin respuesta").arg(status));
    const QList<AskModel::Turn>& turns = model_.turns();
    if (!turns.isEmpty() && !turns.last().answer.isEmpty()) {
        model_.finishLast(std::nullopt, true);
        return;
    }
    // Trimmed before the cut, so that trailing line feeds do not use up the characters shown.
    model_.finishLast(
        QStringLiteral("Claude no respondió. ") + stderrText.trimmed().right(stderrShown), true);
}

void AskBubble::stop() {
    if (!process_) return;
    // Forgotten first, so that the child's exit notice finds itself a stranger.
    QProcess* child = std::exchange(process_, nullptr);
    child->terminate();
    // Between the result line and the exit a child is still running but its turn is done; that
    // answer is left as it is.
    if (!model_.busy()) return;
    const QList<AskModel::Turn>& turns = model_.turns();
    // A partial answer is kept and marked as failed; only an empty one is replaced by the notice.
    if (!turns.isEmpty() && !turns.last().answer.isEmpty()) {
        model_.finishLast(std::nullopt, true);
    } else {
        model_.finishLast(QStringLiteral("Detenido."), true);
    }
}

void AskBubble::resize(double cardHeight) {
    if (!panel_) return;
    const Rect frame = panel_->frame();
    std::optional<Rect> visible;
    // The panel's middle decides which screen's visible frame applies; if it lies on none, the
    // panel is fitted without being lifted.
    const Point middle{frame.midX(), frame.midY()};
    for (const DisplayInfo& display : Platform::current().displays().screens()) {
        if (display.frame.contains(middle)) {
            visible = display.visibleFrame;
            break;
        }
    }
    const Rect fitted = resizedFrame(frame, cardHeight, visible);
    if (!(fitted == frame)) panel_->setFrame(fitted, true);
}

}  // namespace ordivo
