#pragma once

#include <QMargins>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <functional>

#include "platform/geometry.h"

class QWindow;

namespace ordivo {

// Hosts a panel's view. The view fills the host, and nothing the view asks
// for (size hints, minimum or maximum sizes) reaches the panel: the panel's
// owner alone sets its frame. A click on a panel of an inactive application
// acts on the control under it at once: Qt hands every click to the widget
// under the pointer, and the panel never asks to be activated first.
class FirstMouseHostingView : public QWidget {
    Q_OBJECT
  public:
    // Takes ownership of the root view.
    explicit FirstMouseHostingView(QWidget* rootView);
    QWidget* rootView() const { return root_; }

    QSize sizeHint() const override { return QSize(); }
    QSize minimumSizeHint() const override { return QSize(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* root_;
};

// A borderless panel that floats over other applications' windows without
// activating this application when it is shown or clicked, and that still
// takes the keyboard when a text field in it is clicked. Frames are in
// screen coordinates (origin at the bottom left of the first screen, y up).
//
// Window levels and desktop behaviour on Qt and X11:
// - level 0 is a normal window; every level above it stays on top
//   (Qt::WindowStaysOnTopHint, _NET_WM_STATE_ABOVE), and among the panels
//   a higher level is kept above a lower one when panels are ordered front;
// - behaviour bit 1 (can join all desktops) is a sticky window
//   (_NET_WM_DESKTOP 0xFFFFFFFF); without it (managed, 4) the panel stays on
//   the desktop where it was first shown, as any X11 window does;
// - ignoring the window cycle (64) is a tool window, which window managers
//   leave out of the task bar and the window switcher;
// - "stationary" (16) and "full-screen auxiliary" (256) have no X11 meaning.
class FloatingPanel : public QWidget {
    Q_OBJECT
  public:
    // Window levels the panels use.
    static constexpr int normalLevel = 0;
    static constexpr int floatingLevel = 3;
    static constexpr int screenSaverLevel = 1000;

    // Collection behaviour bits and the two sets the panels use.
    static constexpr unsigned canJoinAllSpaces = 1;
    static constexpr unsigned managed = 4;
    static constexpr unsigned stationary = 16;
    static constexpr unsigned ignoresCycle = 64;
    static constexpr unsigned fullScreenAuxiliary = 256;
    static constexpr unsigned allDesktopsBehavior = 337;
    static constexpr unsigned thisDesktopBehavior = 324;

    FloatingPanel(const Rect& contentRect, const QString& title, int level, unsigned behavior);
    ~FloatingPanel() override;

    int level() const { return level_; }
    unsigned collectionBehavior() const { return behavior_; }
    bool joinsAllDesktops() const { return behavior_ & canJoinAllSpaces; }

    // Hosts the view, replacing (and deleting) the one before. Never changes the frame.
    void setContentView(FirstMouseHostingView* host);
    FirstMouseHostingView* contentView() const { return host_; }

    Rect frame() const;
    void setFrame(const Rect& screenFrame, bool display = true);

    // Room inside the frame that the content leaves around itself for its
    // shadow. It only shows where a compositing manager blends the panel
    // with the desktop; without one it would be a black band, so the window
    // is cut down to the frame without it, shaped to what the content
    // paints, and the content gets no room (it reads `shadowMargins`). The
    // compositor is asked again whenever the panel is shown, and followed
    // while the window system announces changes.
    void setShadowMargins(const QMargins& margins);
    // The room the content has for its shadow now.
    QMargins shadowMargins() const { return composited_ ? margins_ : QMargins(); }
    // The frame less the room, with or without a compositor: where the
    // content itself stands.
    Rect contentFrame() const;
    // Whether the room passes clicks on to the windows below, only the
    // content inside it taking the pointer. Off: the whole window takes it.
    void setRoomPassesClicks(bool passes);
    // The part of the window that takes the pointer; null for all of it.
    QRect inputArea() const { return inputArea_; }

    // Click-through: the pointer reaches whatever lies below the panel.
    void setIgnoresMouseEvents(bool ignores);
    bool ignoresMouseEvents() const { return ignoresMouse_; }
    // While it takes clicks at all, the panel takes every click inside its
    // frame, also where its content paints little or nothing. The window
    // system delivers clicks only where a window shows, so without a
    // compositor the window is then not cut to what the content paints.
    void setTakesClicksEverywhere(bool everywhere);
    // The content paints every point of the frame: without a compositor the
    // window is never cut to its outline, so its painting is not done twice.
    void setFillsFrame(bool fills);
    // The outline of what the content paints, for content whose outline
    // follows from the panel's size alone: without a compositor the window
    // is cut to it as the panel is resized, instead of drawing the content
    // after every repaint to find it.
    void setOutline(std::function<QRegion(const QSize&)> outline);

    // Shows the panel above the others of its level without activating anything.
    void orderFrontRegardless();
    void orderOut();

    // A panel may always take the keyboard, though it never activates the
    // application to get it.
    bool canBecomeKey() const { return true; }
    bool isKey() const;
    // Takes the keyboard (a text field in it was clicked).
    void makeKey();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void applyWindowFlags();
    void focusWindowChanged(QWindow* focus);
    void raiseHigherLevels();
    bool wantsKeyboardAt(const QPoint& pos) const;
    // The part of the frame the window leaves out now.
    QMargins cut() const { return composited_ ? QMargins() : margins_; }
    void applyCompositing(bool composited);
    void updateShape();
    void updateInputArea();

    int level_;
    unsigned behavior_;
    bool ignoresMouse_ = false;
    bool clicksEverywhere_ = false;
    bool fillsFrame_ = false;
    bool wantsKey_ = false;
    FirstMouseHostingView* host_ = nullptr;
    QMargins margins_;
    bool roomPassesClicks_ = false;
    QRect inputArea_;
    // The native window last given the input area.
    WId shapedWindow_ = 0;
    bool composited_ = true;
    bool reshapeQueued_ = false;
    std::function<QRegion(const QSize&)> outline_;
    QPointer<QWindow> lastOtherFocus_;
};

}  // namespace ordivo
