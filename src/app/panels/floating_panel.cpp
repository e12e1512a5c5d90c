#include "app/panels/floating_panel.h"

#include <QBackingStore>
#include <QBitmap>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <vector>

#include "app/panels/screen_space.h"
#include "platform/platform.h"
#include "platform/process_memory.h"
#include "style/picture_cache.h"

namespace ordivo {

namespace {

// Every live panel, so that ordering one front can keep higher levels above it.
std::vector<FloatingPanel*>& livePanels() {
    static std::vector<FloatingPanel*> panels;
    return panels;
}

// The painted pictures kept for the panels follow the panels on screen.
void followShownPanels() {
    qsizetype bytes = 0;
    for (const FloatingPanel* panel : livePanels()) {
        if (!panel->isVisible()) continue;
        const qreal ratio = panel->devicePixelRatioF();
        bytes += qsizetype(panel->width() * ratio) * qsizetype(panel->height() * ratio) * 4;
    }
    PictureCache::followShown(bytes);
}

// A panel this large or more (a quarter of a small screen) frees enough
// when it closes that the pools' free pages are worth giving back.
constexpr qsizetype kLargeSurface = qsizetype(1) << 20;

// Gives the pools' free pages back once, a moment after a large panel
// closed, when its owner has let go of its content too.
void returnFreePagesSoon() {
    // Kept per context: a context that goes before its timer fires takes
    // the timer with it, and must not leave the next one waiting forever.
    static std::uint64_t pendingIn = 0;
    if (!Platform::installed()) return;
    Platform& platform = Platform::current();
    if (pendingIn == platform.generation()) return;
    pendingIn = platform.generation();
    platform.loop().after(1.0, [] {
        pendingIn = 0;
        ProcessMemory::returnFreePages();
    });
}

}  // namespace

// --- hosting view ----------------------------------------------------------

FirstMouseHostingView::FirstMouseHostingView(QWidget* rootView)
    : QWidget(nullptr), root_(rootView) {
    root_->setParent(this);
    root_->show();
}

void FirstMouseHostingView::resizeEvent(QResizeEvent*) {
    // Placed by hand rather than by a layout: a layout would push the root
    // view's minimum size up to the panel.
    root_->setGeometry(rect());
}

// --- panel -----------------------------------------------------------------

FloatingPanel::FloatingPanel(const Rect& contentRect, const QString& title, int level,
                             unsigned behavior)
    : QWidget(nullptr), level_(level), behavior_(behavior) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(false);
    applyWindowFlags();
    setWindowTitle(title);
    Compositor& compositor = Platform::current().compositor();
    composited_ = compositor.composited();
    connect(&compositor, &Compositor::changed, this, &FloatingPanel::applyCompositing);
    setGeometry(ScreenSpace::toQt(contentRect));
    // The native window exists from the start so its flags and the click
    // watch below are in place before the first show.
    winId();
    windowHandle()->installEventFilter(this);
    if (QWindow* focus = QGuiApplication::focusWindow();
        focus && !(focus->flags() & Qt::WindowDoesNotAcceptFocus)) {
        lastOtherFocus_ = focus;
    }
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &FloatingPanel::focusWindowChanged);
    livePanels().push_back(this);
}

FloatingPanel::~FloatingPanel() {
    auto& panels = livePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
    if (isVisible()) followShownPanels();
}

void FloatingPanel::applyWindowFlags() {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint;
    if (!wantsKey_) flags |= Qt::WindowDoesNotAcceptFocus;
    if (level_ > normalLevel) flags |= Qt::WindowStaysOnTopHint;
    if (ignoresMouse_) flags |= Qt::WindowTransparentForInput;
    if (QWindow* window = windowHandle()) {
        // Changed on the live window: a QWidget flag change would hide and
        // re-create it. The widget is told the same without touching the window.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    // Qt has no flag for every desktop nor for the task list: the window
    // system's own hints, on the native window (made now if it is not yet).
    PanelWindowHints hints;
    hints.above = level_ > normalLevel;
    hints.allDesktops = (behavior_ & canJoinAllSpaces) != 0;
    hints.skipTaskbar = (behavior_ & ignoresCycle) != 0 || level_ > normalLevel;
    hints.clickThrough = ignoresMouse_;
    hints.level = level_;
    applyPanelWindowHints(winId(), hints);
}

void FloatingPanel::setContentView(FirstMouseHostingView* host) {
    if (host_ == host) return;
    delete host_;
    host_ = host;
    if (!host_) return;
    host_->setParent(this);
    host_->setAttribute(Qt::WA_TransparentForMouseEvents, ignoresMouse_);
    host_->setGeometry(rect());
    host_->show();
}

Rect FloatingPanel::frame() const {
    return ScreenSpace::fromQt(geometry().marginsAdded(cut()));
}

void FloatingPanel::setFrame(const Rect& screenFrame, bool display) {
    setGeometry(ScreenSpace::toQt(screenFrame).marginsRemoved(cut()));
    // A hidden panel hears of its new size only when shown.
    updateInputArea();
    if (display) update();
}

void FloatingPanel::setShadowMargins(const QMargins& margins) {
    if (margins == margins_) return;
    const Rect kept = frame();
    margins_ = margins;
    setFrame(kept);
    updateInputArea();
}

Rect FloatingPanel::contentFrame() const {
    return ScreenSpace::fromQt(ScreenSpace::toQt(frame()).marginsRemoved(margins_));
}

void FloatingPanel::setRoomPassesClicks(bool passes) {
    if (passes == roomPassesClicks_) return;
    roomPassesClicks_ = passes;
    updateInputArea();
}

void FloatingPanel::updateInputArea() {
    // A click-through panel passes every click already.
    if (ignoresMouse_) return;
    const QMargins room = shadowMargins();
    const QRect area = roomPassesClicks_ && !room.isNull() ? rect().marginsRemoved(room) : QRect();
    const bool changed = area != inputArea_;
    inputArea_ = area;
    // Before the native window exists there is nothing to shape: the
    // window is shaped when it is shown, its size and room known by then.
    const WId window = internalWinId();
    if (!window || (!changed && shapedWindow_ == window)) return;
    shapedWindow_ = window;
    setPanelInputArea(window, area);
}

void FloatingPanel::applyCompositing(bool composited) {
    if (composited != composited_) {
        const Rect kept = frame();
        composited_ = composited;
        setFrame(kept);
    }
    updateShape();
    updateInputArea();
    // Glass inside repaints in the look that now fits.
    update();
}

void FloatingPanel::updateShape() {
    if (composited_ || !isVisible() || fillsFrame_ || (clicksEverywhere_ && !ignoresMouse_)) {
        clearMask();
        return;
    }
    // Without a compositor nothing shows through: the window takes the
    // outline of what its content paints, so round ends and corners show
    // the desktop instead of black.
    if (outline_) {
        const QRegion outline = outline_(size());
        if (outline != mask()) setMask(outline);
        return;
    }
    // The content is drawn on its own (it fills the panel): the panel's
    // current mask would clip the picture to the old outline after a resize.
    QImage painted(size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    if (host_) host_->render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
    // An unchanged outline is not set again: setting it repaints the window,
    // which would ask for the outline once more.
    const QRegion outline(QBitmap::fromImage(painted.createAlphaMask()));
    if (outline != mask()) setMask(outline);
}

bool FloatingPanel::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // What the content paints changes (a tile turns opaque, a control
    // appears): without a compositor the outline follows it, once per turn
    // of the loop, after the painting.
    if (event->type() == QEvent::UpdateRequest && !composited_ && !fillsFrame_ && !reshapeQueued_ &&
        !outline_) {
        reshapeQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            reshapeQueued_ = false;
            updateShape();
        });
    }
    return handled;
}

void FloatingPanel::resizeEvent(QResizeEvent*) {
    if (host_) host_->setGeometry(rect());
    if (!composited_) updateShape();
    updateInputArea();
    if (isVisible()) followShownPanels();
}

void FloatingPanel::showEvent(QShowEvent* event) {
    // A compositing manager may have started or stopped since the last look.
    Compositor& compositor = Platform::current().compositor();
    compositor.refresh();
    applyCompositing(compositor.composited());
    QWidget::showEvent(event);
    followShownPanels();
}

void FloatingPanel::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden panel keeps no pixels: its surface shrinks to a point and
    // grows back to the panel's size at the next paint after a show, which
    // paints all of it anyway. A full-screen panel's surface is megabytes
    // the window system shares with the process.
    if (QBackingStore* store = backingStore(); store && !event->spontaneous()) {
        const QSize pixels = store->size() * devicePixelRatioF();
        store->resize(QSize(1, 1));
        if (qsizetype(pixels.width()) * pixels.height() * 4 >= kLargeSurface) returnFreePagesSoon();
    }
    followShownPanels();
}

void FloatingPanel::setIgnoresMouseEvents(bool ignores) {
    if (ignores == ignoresMouse_) return;
    ignoresMouse_ = ignores;
    // The window system routes the pointer past the window; the host keeps
    // the controls deaf too where a platform delivers the click all the same.
    applyWindowFlags();
    if (host_) host_->setAttribute(Qt::WA_TransparentForMouseEvents, ignores);
    if (clicksEverywhere_) updateShape();
    // Taking clicks again, the window takes them where it did before.
    shapedWindow_ = 0;
    updateInputArea();
}

void FloatingPanel::setTakesClicksEverywhere(bool everywhere) {
    if (everywhere == clicksEverywhere_) return;
    clicksEverywhere_ = everywhere;
    updateShape();
}

void FloatingPanel::setFillsFrame(bool fills) {
    if (fills == fillsFrame_) return;
    fillsFrame_ = fills;
    updateShape();
}

void FloatingPanel::setOutline(std::function<QRegion(const QSize&)> outline) {
    outline_ = std::move(outline);
    updateShape();
}

void FloatingPanel::orderFrontRegardless() {
    if (!isVisible()) show();
    raise();
    // Some window managers ignore an application's own raise while another
    // application has the focus.
    raisePanelWindow(winId());
    raiseHigherLevels();
}

void FloatingPanel::orderOut() {
    // A panel that took the keyboard gives it back before it goes, rather
    // than leaving the window manager to choose where it lands.
    if (wantsKey_) returnPanelWindowFocus(winId());
    hide();
}

void FloatingPanel::raiseHigherLevels() {
    std::vector<FloatingPanel*> above;
    for (FloatingPanel* panel : livePanels()) {
        if (panel != this && panel->level_ > level_ && panel->isVisible()) above.push_back(panel);
    }
    std::stable_sort(
        above.begin(), above.end(),
        [](const FloatingPanel* a, const FloatingPanel* b) { return a->level_ < b->level_; });
    for (FloatingPanel* panel : above) panel->raise();
}

bool FloatingPanel::isKey() const {
    return windowHandle() && QGuiApplication::focusWindow() == windowHandle();
}

void FloatingPanel::makeKey() {
    if (wantsKey_ && isKey()) return;
    wantsKey_ = true;
    applyWindowFlags();
    activateWindow();
    focusPanelWindow(winId());
}

bool FloatingPanel::wantsKeyboardAt(const QPoint& pos) const {
    for (QWidget* w = childAt(pos); w && w != this; w = w->parentWidget()) {
        if (w->isEnabled() && w->testAttribute(Qt::WA_InputMethodEnabled) &&
            (w->focusPolicy() & Qt::ClickFocus)) {
            return true;
        }
    }
    return false;
}

bool FloatingPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == windowHandle() && event->type() == QEvent::MouseButtonPress && !ignoresMouse_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (wantsKeyboardAt(mouse->position().toPoint())) makeKey();
        // Window managers raise a clicked window over the others, panels of
        // a higher level included: those go back on top.
        raiseHigherLevels();
        raisePanelWindow(winId());
    }
    return QWidget::eventFilter(watched, event);
}

void FloatingPanel::focusWindowChanged(QWindow* focus) {
    QWindow* mine = windowHandle();
    if (focus && focus == mine) {
        // Some window systems focus every window they map, whatever it asks
        // for (the offscreen one does, and window managers that ignore the
        // input hint): hand the focus straight back to where it was.
        if (!wantsKey_ && lastOtherFocus_) lastOtherFocus_->requestActivate();
        return;
    }
    // Only a window that takes focus can be handed it back.
    if (focus && !(focus->flags() & Qt::WindowDoesNotAcceptFocus)) lastOtherFocus_ = focus;
    if (wantsKey_) {
        // The keyboard went elsewhere: back to a panel that never takes it.
        wantsKey_ = false;
        applyWindowFlags();
    }
}

}  // namespace ordivo
