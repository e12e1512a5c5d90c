#pragma once

#include <QObject>
#include <memory>
#include <optional>

namespace ordivo {

// Whether a compositing manager blends translucent windows with what lies
// below them. Without one the window system shows a translucent window's
// transparent pixels as black, so panels draw an opaque look instead.
//
// Linux mapping: on X11 a compositing manager owns the selection
// "_NET_WM_CM_S<screen number>"; the answer follows its owner (XFixes
// announces every change of owner). Every Wayland server composites. Qt's
// other platforms (offscreen, minimal, eglfs, linuxfb, vnc) blend a window
// with nothing below it, so there the answer is no.
class Compositor : public QObject {
    Q_OBJECT
  public:
    // The answer of the last check; the first call checks.
    bool composited() const;
    // Checks again now; announces `changed` when the answer moved.
    void refresh();

  Q_SIGNALS:
    void changed(bool composited);

  protected:
    // Asks the window system.
    virtual bool check() const = 0;

  private:
    mutable std::optional<bool> answer_;
};

// An answer set by hand: the simulated desktop's, and the platforms that
// cannot change theirs.
class FixedCompositor final : public Compositor {
  public:
    explicit FixedCompositor(bool composited = true) : value_(composited) {}
    // As when a compositing manager starts or stops: announced at once.
    void setComposited(bool composited);

  protected:
    bool check() const override { return value_; }

  private:
    bool value_;
};

// The compositor of the window system Qt runs on (see above). Needs a
// QGuiApplication; without one the answer is no.
std::unique_ptr<Compositor> makeSystemCompositor();

}  // namespace ordivo
