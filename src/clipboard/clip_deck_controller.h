#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <optional>

#include "clipboard/clip_deck_model.h"
#include "clipboard/shake_recognizer.h"
#include "platform/applications.h"
#include "platform/geometry.h"
#include "platform/input.h"
#include "platform/main_loop.h"

class QVariantAnimation;

namespace ordivo {

class AppState;
class ClipDeckView;
class FloatingPanel;

// The clip fan: a panel of the latest clips as a fan of cards at the
// pointer, opened by shaking the pointer or by Ctrl+Alt+V. Picking a card
// puts its clip back on the clipboard and the primary selection and pastes
// it into the application that was in front when the fan opened. Main thread; the application state
// keeps one for the whole run.
class ClipDeckController final : public QObject {
    Q_OBJECT
  public:
    static constexpr double panelWidth = 640;
    static constexpr double panelHeight = 400;
    // Kept between the panel and the edges of the visible frame.
    static constexpr double edgeMargin = 8;
    static constexpr int panelLevel = 5;
    static constexpr double fadeIn = 0.14;
    // The pointer may stray this far outside the panel, for this long.
    static constexpr double leaveMargin = 40;
    static constexpr double leaveDelay = 0.35;
    // Points of precise scrolling per card.
    static constexpr double scrollStep = 30;
    // Between giving the target the focus and pasting into it.
    static constexpr double pasteDelay = 0.08;
    // Cards shown on each side of the selected one.
    static constexpr int side = 4;

    explicit ClipDeckController(AppState& state);
    ~ClipDeckController() override;

    // Installs the pointer watch that feeds the shake; once.
    void start();
    // Opens the fan at the pointer (also with an empty history).
    void open();
    // Closes the fan; nothing when it is closed.
    void close();
    bool isOpen() const;

    // The view's choices.
    void pick(const Clip& clip);
    void act(const Clip& clip, const CardAction& action);

    // Event handlers.
    void moved(const InputEvent& event);
    void watchLeave();
    void scroll(const InputEvent& event);

    // Posts the paste keys (Shift+Insert) into the session.
    static void pressCommandV();
    // Whether shaking opens the fan ("clipDeck"; anything but a stored false
    // is true).
    static bool shakeEnabled();

    // The fan's frame: centred on the pointer and kept `edgeMargin` inside
    // the visible frame; where the frame is too small for both margins the
    // right and top win.
    static Rect panelFrame(const Rect& visible, const Point& pointer);
    // The panel's window: the fan's frame and around it the room of the
    // outer cards and the cards' shadows (ClipDeckView::cardsRoom).
    static Rect windowFrame(const Rect& fan);

    FloatingPanel* panel() const;
    ClipDeckView* view() const;
    ClipDeckModel& model() { return model_; }
    const ShakeRecognizer& recognizer() const { return recognizer_; }
    const std::optional<RunningApplication>& target() const { return target_; }
    double scrollAccum() const { return scrollAccum_; }

  private:
    // A click at this point is the fan's: inside its frame, or on a card
    // that shows past it.
    bool onFan(const Point& at) const;
    void watchWhileOpen();
    void paste();

    AppState& state_;
    QPointer<FloatingPanel> panel_;
    // The frame of the open fan.
    Rect fan_;
    ClipDeckModel model_;
    ShakeRecognizer recognizer_;
    std::optional<RunningApplication> target_;
    QList<Input::MonitorToken> monitors_;
    QList<Input::MonitorToken> openMonitors_;
    TimerHandle leaveWork_;
    double scrollAccum_ = 0;
    bool started_ = false;
    QPointer<QVariantAnimation> fade_;
};

}  // namespace ordivo
