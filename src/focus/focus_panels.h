#pragma once

#include <QPointer>
#include <functional>
#include <optional>

#include "app/panels/floating_panel.h"
#include "platform/displays.h"
#include "platform/geometry.h"

class QWidget;

namespace ordivo {

// The coach's two floating panels: the main one (planner, status or
// check-in), centred high on the screen under the pointer, and the nudge in
// that screen's top-right corner. Each holds its view in a card that hangs
// from the panel's top; the panel follows the card's height. Showing a panel
// replaces the one of its kind. Main thread only.
class FocusPanels {
  public:
    // Room around the card: 40 at each side, 28 above, 56 below for its shadow.
    static constexpr double kSide = 40;
    static constexpr double kTop = 28;
    static constexpr double kBelow = 56;
    static constexpr double kMainHeight = 384;
    static constexpr double kNudgeWidth = 340;
    static constexpr double kNudgeHeight = 264;
    // From the top-right corner of the visible frame to the nudge's card.
    static constexpr double kNudgeInset = 16;
    // Above the floating level of other panels, below modal ones.
    static constexpr int kLevel = 5;

    FocusPanels() = default;
    ~FocusPanels();
    FocusPanels(const FocusPanels&) = delete;
    FocusPanels& operator=(const FocusPanels&) = delete;

    FloatingPanel* main() const { return main_; }
    FloatingPanel* nudge() const { return nudge_; }

    // Shows `view` (taken over) in the main panel, in a card `width` wide,
    // and gives the panel the keyboard. Escape closes it.
    void show(QWidget* view, double width);
    // Shows `view` in the nudge panel without taking the keyboard.
    void showNudge(QWidget* view);
    void closeMain();
    void closeNudge();

    // Runs when the main panel closes, whoever closed it.
    std::function<void()> onMainClosed;

    // The screen under the pointer, else the main one; none without screens.
    static std::optional<DisplayInfo> screen();
    // Initial frames in screen coordinates (y up) from a visible frame.
    static Rect mainFrame(const Rect& visible, double width);
    static Rect nudgeFrame(const Rect& visible);
    // The frame for a card content `height`, with the top edge kept; none
    // when it is within half a point of the current one.
    static std::optional<Rect> resized(const Rect& frame, double height);

  private:
    FloatingPanel* makePanel(const Rect& frame, const QString& title, QWidget* view, double width,
                             bool escapeCloses);

    QPointer<FloatingPanel> main_;
    QPointer<FloatingPanel> nudge_;
};

}  // namespace ordivo
