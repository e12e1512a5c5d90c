#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

#include "agents/ask_model.h"
#include "agents/pointed.h"
#include "platform/geometry.h"

class QProcess;

namespace ordivo {

class FloatingPanel;
class AskView;

// The question bubble: after a Ctrl+Alt+Shift-click it opens beside the
// pointed element and answers questions about it with Claude Code, one child
// process per question, streaming the answer into `model`. Follow-ups resume
// the same Claude Code session. Main thread; the application state keeps one
// for the whole run. Every feature that runs the Claude Code program finds it
// through `claudePath`.
class AskBubble final : public QObject {
    Q_OBJECT
  public:
    // The panel, and the room it leaves around the card for its shadow.
    static constexpr double panelWidth = 480;
    static constexpr double panelHeight = 284;
    static constexpr double sideRoom = 40;
    static constexpr double topRoom = 28;
    static constexpr double bottomRoom = 56;
    // Between the card and the element, and between the card and the edges
    // of the visible frame.
    static constexpr double elementGap = 10;
    static constexpr double edgeMargin = 8;
    // An element larger than this (square points) is a window or a pane:
    // the bubble goes to the click instead.
    static constexpr double largeElementArea = 240000;
    static constexpr int panelLevel = 5;
    // The last characters of standard error shown when the child gave no answer.
    static constexpr qsizetype stderrShown = 300;

    AskBubble();
    ~AskBubble() override;

    // The first executable of ~/.local/bin/claude, ~/.claude/local/claude,
    // /opt/homebrew/bin/claude and /usr/local/bin/claude, as written there (a
    // link is not resolved); nothing when none is. No cache: a program
    // installed while Ordivo runs is found at the next read.
    static std::optional<QString> claudePath();
    // The environment every Claude Code child runs in: the usual places of
    // programs under `home` first on the path, no project memory files and
    // no extended thinking.
    static QProcessEnvironment childEnvironment(const QString& home);

    AskModel& model() { return model_; }
    const AskModel& model() const { return model_; }
    FloatingPanel* panel() const;
    AskView* view() const;
    // The running child; also what output and exit notices are checked against.
    QProcess* process() const { return process_; }
    const std::optional<QString>& session() const { return session_; }

    // Closes any open bubble and opens a new conversation about `pointed`
    // beside the element (no panel without a screen).
    void open(const Pointed& pointed);
    // Stops the child, closes the panel and deletes the context's capture.
    // The turns and the session stay until the next opening.
    void close();
    // Starts answering `text`; false (nothing changed) when it is blank,
    // while an answer is under way, or without a context.
    bool ask(const QString& text);
    // Ends the running child and finishes its turn.
    void stop();
    // The file name of the context's capture, which the pointer keeps while
    // it cleans its folder.
    std::optional<QString> imageName() const;

    // One line of `from`'s output; ignored unless `from` is the running child.
    void handle(const QJsonObject& line, const QProcess* from);
    // `child` ended with `status` (a signal number when it was killed).
    void finished(const QProcess* child, int status, const QString& stderrText);
    // The card is `cardHeight` high now: the panel fits it, keeping its top.
    void resize(double cardHeight);

    // The element's rectangle in screen coordinates: its frame, or the click
    // point for a large element, flipped under the first screen's top edge.
    static Rect elementRect(const Pointed& pointed, double firstScreenTop);
    // The panel's frame beside `element` within the visible frame `visible`.
    static Rect panelFrame(const Rect& element, const Rect& visible);
    // The panel's frame once the card is `cardHeight` high, its top kept;
    // `visible` is the visible frame of the panel's screen, if any.
    static Rect resizedFrame(const Rect& frame, double cardHeight,
                             const std::optional<Rect>& visible);
    // The child's arguments, with the session to resume.
    static QStringList arguments(const std::optional<QString>& session);
    static QString systemPrompt();
    // The one line written to the child: the question alone in a follow-up;
    // otherwise the capture (when there is one), the element and the question.
    static QByteArray inputLine(const QString& question, const std::optional<Pointed>& context,
                                bool followUp);
    // The folder every child runs in.
    static QString workingFolder();

  private:
    class Child;
    void launch(const QString& program, const QByteArray& line);
    void readOutput(Child* child);
    void childEnded(Child* child, int status);

    AskModel model_;
    QPointer<FloatingPanel> panel_;
    QProcess* process_ = nullptr;
    std::optional<QString> session_;
    bool folderMade_ = false;
};

}  // namespace ordivo
