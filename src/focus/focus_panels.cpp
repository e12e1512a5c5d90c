/*
 * Puts the coach's two panels on screen and takes them down again. A show call first closes the
 * panel of its kind, then asks for a screen, computes a start frame and has makePanel wrap the
 * view in a card; from then on the card's height reports resize the panel. Both panels sit in
 * QPointers, so one destroyed elsewhere reads as null here.
 */
#include "focus/focus_panels.h"

#include <QWidget>
#include <cmath>

#include "app/panels/floating_panel.h"
#include "focus/focus_card.h"
#include "platform/input.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// The coach's panels are seen on every desktop and stay out of the
// window cycle.
constexpr unsigned kBehavior = FloatingPanel::allDesktopsBehavior;

// The pointer is cleared before the panel is ordered out, so code that runs meanwhile already
// finds no panel, and a second call returns at once.
void dispose(QPointer<FloatingPanel>& panel) {
    if (!panel) return;
    FloatingPanel* gone = panel;
    panel = nullptr;
    gone->orderOut();
    // A panel may be closed from a key press inside it: it goes once that
    // event is over.
    gone->deleteLater();
}

}  // namespace

// Deleted at once and not later, since the main panel's Escape closure holds `this`. onMainClosed
// does not run here.
FocusPanels::~FocusPanels() {
    delete main_.data();
    delete nudge_.data();
}

std::optional<DisplayInfo> FocusPanels::screen() {
    Platform& platform = Platform::current();
    const QList<DisplayInfo> screens = platform.displays().screens();
    const Point mouse = platform.input().mouseLocation();
    for (const DisplayInfo& s : screens) {
        if (s.frame.contains(mouse)) return s;
    }
    const std::optional<std::uint32_t> main = platform.displays().mainDisplay();
    for (const DisplayInfo& s : screens) {
        if (main && s.number == main) return s;
    }
    if (!screens.isEmpty()) return screens.constFirst();
    return std::nullopt;
}

// The card's top lies 16% of the height below the visible top. For 1440 x 900 at the origin and
// width 420: panel width 500, top 900 - 144 + 28 = 784, so the frame is (470, 400, 500, 384) and
// the card starts at 756.
Rect FocusPanels::mainFrame(const Rect& visible, double width) {
    const double panelWidth = width + 2 * kSide;
    const double top = visible.maxY() - 0.16 * visible.size.height + kTop;
    return Rect(visible.midX() - panelWidth / 2, top - kMainHeight, panelWidth, kMainHeight);
}

// The margins around the card may reach past the visible frame. For 1440 x 900 at the origin, x is
// 1440 - 420 + 40 - 16 = 1044, which leaves the card's right edge at 1424, 16 from the corner.
Rect FocusPanels::nudgeFrame(const Rect& visible) {
    const double panelWidth = kNudgeWidth + 2 * kSide;
    return Rect(visible.maxX() - panelWidth + kSide - kNudgeInset,
                visible.maxY() + kTop - kNudgeInset - kNudgeHeight, panelWidth, kNudgeHeight);
}

// With y up, keeping the top means moving the origin: height 200 wants 284, and a frame at y 400,
// 384 high, moves to y 500.
std::optional<Rect> FocusPanels::resized(const Rect& frame, double height) {
    const double wanted = std::round(height + kTop + kBelow);
    if (std::abs(wanted - frame.size.height) <= 0.5) return std::nullopt;
    return Rect(frame.origin.x, frame.maxY() - wanted, frame.size.width, wanted);
}

FloatingPanel* FocusPanels::makePanel(const Rect& frame, const QString& title, QWidget* view,
                                      double width, bool escapeCloses) {
    auto* panel = new FloatingPanel(frame, title, kLevel, kBehavior);
    // Held weakly because the card keeping the closure sits inside the panel: a height reported
    // after the panel is gone is dropped.
    QPointer<FloatingPanel> weak(panel);
    auto follow = [weak](double height) {
        if (!weak) return;
        if (const std::optional<Rect> next = resized(weak->frame(), height)) weak->setFrame(*next);
    };
    std::function<void()> escape;
    if (escapeCloses) escape = [this] { closeMain(); };
    auto* card = new FocusCard(width, follow, view);
    panel->setContentView(new FirstMouseHostingView(new FocusCardHost(card, escape)));
    return panel;
}

void FocusPanels::show(QWidget* view, double width) {
    closeMain();
    const std::optional<DisplayInfo> on = screen();
    if (!on) {
        // The view was taken over by this call, so it has to be deleted when there is no screen to
        // show it on.
        delete view;
        return;
    }
    main_ = makePanel(mainFrame(on->visibleFrame, width), QObject::tr("Foco"), view, width, true);
    main_->orderFrontRegardless();
    main_->makeKey();
}

void FocusPanels::showNudge(QWidget* view) {
    closeNudge();
    const std::optional<DisplayInfo> on = screen();
    if (!on) {
        delete view;
        return;
    }
    nudge_ =
        makePanel(nudgeFrame(on->visibleFrame), QStringLiteral("Rambel"), view, kNudgeWidth, false);
    nudge_->orderFrontRegardless();
}

void FocusPanels::closeMain() {
    // Read before dispose() clears main_. The callback runs last, when main() is already null, and
    // also when show() replaces an open panel.
    const bool wasOpen = main_;
    dispose(main_);
    if (wasOpen && onMainClosed) onMainClosed();
}

void FocusPanels::closeNudge() {
    dispose(nudge_);
}

}  // namespace ordivo
