#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "focus/claude_once.h"
#include "focus/focus_history.h"
#include "focus/focus_judge.h"
#include "focus/focus_plan.h"
#include "platform/accessibility.h"
#include "platform/main_loop.h"

class QWidget;

namespace ordivo {

class AppState;
class FocusPanels;

// The focus coach: the planner conversation, the running block, the open
// nudge and the check-in waiting after a block. Views draw from its fields
// and call its actions; everything happens on the main thread.
class FocusController final : public QObject {
    Q_OBJECT
  public:
    struct Planning {
        enum class Kind { question, ready, failed, asking, thinking };
        Kind kind = Kind::asking;
        // The question or the failure message.
        QString text;
        // With `ready`.
        FocusPlan plan;

        bool operator==(const Planning&) const = default;
        static Planning asking() { return {}; }
        static Planning thinking() { return {Kind::thinking, {}, {}}; }
        static Planning question(const QString& text) { return {Kind::question, text, {}}; }
        static Planning failed(const QString& text) { return {Kind::failed, text, {}}; }
        static Planning ready(const FocusPlan& plan) { return {Kind::ready, {}, plan}; }
    };

    // One running (or just ended) block.
    struct Session {
        FocusPlan plan;
        QDateTime started;
        QDateTime ends;
        int offSeconds = 0;
        int detours = 0;
        // Window key to verdict: true on the task, false off it.
        QHash<QString, bool> verdicts;
        QStringList distractions;
        // Window key to what Claude Code said to say about that window.
        QHash<QString, QString> lines;
        // Tells blocks apart, so that an answer asked in one never lands in
        // another.
        int serial = 0;
    };

    struct Nudge {
        QString app;
        QString line;
        std::int32_t pid = 0;
        QString key;
        bool operator==(const Nudge&) const = default;
    };

    // What the main panel can show.
    enum class View { planner, status, checkIn };

    // The programs the coach runs, replaceable so that tests script them.
    struct Calls {
        std::function<void(const QString& system, const QString& prompt, const QString& model,
                           double timeout, std::function<void(ClaudeOnce::Answer)> done)>
            claude;
        // The Tarvo browser's active tab.
        std::function<void(std::function<void(std::optional<QString>)> done)> tarvoTab;
        std::function<void()> tarvoPause;
    };
    // Build the views of the main and the nudge panel.
    using ViewFactory = std::function<QWidget*(FocusController&, View)>;
    using NudgeFactory = std::function<QWidget*(FocusController&)>;

    static constexpr double kTick = 1.0;
    static constexpr double kTarvoRefresh = 2.0;
    static constexpr double kNudgeAfter = 8.0;
    static constexpr double kNudgeSpacing = 120.0;
    static constexpr double kCardWidth = 440;

    explicit FocusController(AppState& state);
    ~FocusController() override;

    // The instance the application state owns.
    static FocusController& shared();

    Calls& calls() { return calls_; }
    FocusPanels& panels() { return *panels_; }

    const Planning& planning() const { return planning_; }
    void setPlanning(const Planning& planning);
    const std::optional<Session>& session() const { return session_; }
    const std::optional<Nudge>& nudge() const { return nudge_; }
    const std::optional<Session>& checkIn() const { return checkIn_; }
    const QList<FocusRecord>& history() const { return history_; }
    const QDateTime& now() const { return now_; }
    const QStringList& dialog() const { return dialog_; }
    // The view the main panel shows; none when it is closed.
    std::optional<View> mainView() const;

    // Seconds left in the running block, never below 0; none when no block runs.
    std::optional<double> remaining() const;

    // Opens the panel that fits (planner, status or check-in), or closes it.
    void toggle();
    void closeMain();
    // Asks Claude Code for a plan from the conversation and this text.
    void propose(const QString& text);

    void start();
    void tick();
    void finish();
    void goBack();
    void allowDistraction();
    void closeNudge();
    void record(FocusRecord::Result result, const std::optional<QString>& blocker = {});
    // The whole minutes a block lasted when it ended at `ended`, never past
    // its planned end: a machine asleep or a stalled loop makes the first
    // tick after the end come late.
    static int blockMinutes(const Session& block, const QDateTime& ended);
    // Asks Claude Code whether the window serves the block; the verdict
    // lands in the block under `key`.
    void ask(const FocusWindow& window, const QString& key);

    // One of three sentences about straying into `app`, picked at random.
    static QString fallbackLine(const QString& app);
    static QString fallbackLine(const QString& app, int which);

    // The system prompts, as sent.
    static QString planningSystemPrompt();
    static QString judgingSystemPrompt();
    // The user's message of a planning request.
    static QString planningPrompt(const QStringList& apps, const QStringList& windowLines,
                                  const std::optional<QString>& tab,
                                  const QList<FocusRecord>& history,
                                  const std::optional<FocusPlan>& previous,
                                  const QStringList& dialog);
    static QString judgingPrompt(const FocusPlan& plan, const FocusWindow& window);

  Q_SIGNALS:
    void planningChanged();
    void sessionChanged();
    void nudgeChanged();
    void checkInChanged();
    void historyChanged();
    void nowChanged();

  private:
    struct Context;
    void setSession(std::optional<Session> session);
    void setNudge(std::optional<Nudge> nudge);
    void setCheckIn(std::optional<Session> checkIn);
    void setNow(const QDateTime& now);
    void showMain(View view);
    QStringList openApps() const;
    void gatherAndAsk(int generation);
    void planReplied(int generation, const ClaudeOnce::Answer& reply);
    void judged(const QString& key, int serial, const ClaudeOnce::Answer& reply);
    std::optional<FocusWindow> frontWindow(std::int32_t& pid, std::optional<AXElement>& element);
    void refreshTarvo();
    void offPlan(Session& block, const FocusWindow& window, std::int32_t pid);
    bool raiseLastOn();
    QDateTime currentTime() const;

    AppState& state_;
    Calls calls_;
    ViewFactory mainViews_;
    NudgeFactory nudgeViews_;
    std::unique_ptr<FocusPanels> panels_;
    std::optional<View> mainView_;

    Planning planning_;
    std::optional<Session> session_;
    std::optional<Nudge> nudge_;
    std::optional<Session> checkIn_;
    QList<FocusRecord> history_;
    QDateTime now_;

    TimerHandle timer_;
    std::optional<QDateTime> offSince_;
    QHash<QString, QDateTime> nudgedAt_;
    QSet<QString> asking_;
    struct LastOn {
        AXElement window;
        std::int32_t pid = 0;
    };
    std::optional<LastOn> lastOn_;
    QStringList dialog_;
    QDateTime tarvoAt_;
    std::optional<QString> tarvoTitle_;
    bool tarvoAsking_ = false;
    // Numbers planning requests: a reply is taken only by the request that
    // is still the latest one.
    int generation_ = 0;
    int serial_ = 0;
};

}  // namespace ordivo
