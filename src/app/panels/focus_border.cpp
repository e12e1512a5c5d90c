#include "app/panels/focus_border.h"

#include <QBitmap>
#include <QColor>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "app/app_state.h"
#include "app/ax.h"
#include "app/defaults_keys.h"
#include "app/panels/floating_panel.h"
#include "app/screens.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// On every desktop, left out of the window cycle and the task list; the
// transient bit has no meaning of its own on X11.
constexpr unsigned kTransient = 8;
constexpr unsigned kBorderBehavior =
    FloatingPanel::canJoinAllSpaces | kTransient | FloatingPanel::ignoresCycle;

// The border's stroke over a panel of `size`.
void stroke(QPainter& p, const QSize& size, double outerRadius) {
    const double w = FocusBorderController::borderWidth;
    // Square corners stay crisp; rounded ones are smoothed.
    p.setRenderHint(QPainter::Antialiasing, outerRadius > 0);
    p.setPen(QPen(QColor::fromRgbF(0.184f, 0.42f, 1.0f, 1.0f), w, Qt::SolidLine, Qt::SquareCap,
                  Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    // The stroke is centred on its path: half a width in from the edge,
    // so the outer edge follows the frame with the full corner radius.
    const QRectF path = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(w / 2, w / 2, -w / 2, -w / 2);
    const double radius = std::max(0.0, outerRadius - w / 2);
    p.drawRoundedRect(path, radius, radius);
}

// Only the outline: the window underneath shows through the middle.
class BorderView final : public QWidget {
  public:
    explicit BorderView(double radius) : radius_(radius) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        stroke(p, size(), radius_);
    }

  private:
    double radius_;
};

}  // namespace

FocusBorderController::FocusBorderController(AppState& state)
    : state_(state),
      radius_(outerRadius(windowFrameCornerRadius())),
      panel_(std::make_unique<FloatingPanel>(Rect(), QString(), FloatingPanel::floatingLevel,
                                             kBorderBehavior)),
      self_(std::make_shared<FocusBorderController*>(this)) {
    panel_->setIgnoresMouseEvents(true);
    panel_->setContentView(new FirstMouseHostingView(new BorderView(radius_)));
    const double radius = radius_;
    panel_->setOutline([radius](const QSize& size) { return outline(size, radius); });

    NotificationCenter& workspace =
        Platform::current().notifications(NotificationCenterKind::Workspace);
    const std::weak_ptr<FocusBorderController*> weak = self_;
    for (const QString& name :
         {WorkspaceNotification::didActivateApplication, WorkspaceNotification::didHideApplication,
          WorkspaceNotification::didUnhideApplication,
          WorkspaceNotification::didTerminateApplication,
          WorkspaceNotification::activeSpaceDidChange}) {
        observers_.append(workspace.addObserver(name, [weak](const Notification&) {
            if (const auto self = weak.lock()) (*self)->refresh();
        }));
    }
}

FocusBorderController::~FocusBorderController() {
    NotificationCenter& workspace =
        Platform::current().notifications(NotificationCenterKind::Workspace);
    for (NotificationCenter::Token token : observers_) workspace.removeObserver(token);
}

void FocusBorderController::refresh() {
    if (queued_) return;
    queued_ = true;
    const std::weak_ptr<FocusBorderController*> weak = self_;
    Platform::current().loop().post([weak] {
        const auto self = weak.lock();
        if (!self) return;
        (*self)->queued_ = false;
        (*self)->place();
    });
}

double FocusBorderController::outerRadius(std::optional<double> frameRadius) {
    if (!frameRadius) return cornerRadius;
    // A square frame keeps a square border: it reads as one with the frame.
    return *frameRadius > 0 ? *frameRadius + borderWidth : 0;
}

QRegion FocusBorderController::outline(const QSize& size, double radius) {
    if (radius <= 0) {
        const int w = int(borderWidth);
        const QRect outer(QPoint(0, 0), size);
        return QRegion(outer).subtracted(QRegion(outer.adjusted(w, w, -w, -w)));
    }
    // Smoothed corners: the pixels the stroke covers at least half.
    QImage ring(size, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    QPainter p(&ring);
    stroke(p, size, radius);
    p.end();
    return QRegion(QBitmap::fromImage(ring.createAlphaMask(Qt::ThresholdAlphaDither)));
}

Rect FocusBorderController::borderFrame(const Rect& axWindowFrame) {
    return Screens::toAX(axWindowFrame).insetBy(-borderWidth, -borderWidth);
}

std::optional<Rect> FocusBorderController::target() const {
    Platform& platform = Platform::current();
    if (!platform.defaults().get(Keys::focusBorder)) return std::nullopt;
    // The editor's overlay is up, or a strip slides behind its curtain.
    if (state_.mode() != AppState::Mode::off || state_.strips().curtainShown()) {
        return std::nullopt;
    }
    const std::optional<AX::FocusedWindow> focused = AX::focusedWindow();
    if (!focused || focused->pid == platform.apps().currentProcess().pid) return std::nullopt;
    if (!AX::isStandardWindow(focused->el)) return std::nullopt;
    if (AX::attribute<bool>(focused->el, QStringLiteral("AXFullScreen")).value_or(false)) {
        return std::nullopt;
    }
    const std::optional<Rect> frame = AX::frame(focused->el);
    if (!frame) return std::nullopt;
    return borderFrame(*frame);
}

void FocusBorderController::place() {
    const std::optional<Rect> frame = target();
    if (!frame) {
        placed_.reset();
        panel_->orderOut();
        return;
    }
    if (placed_ == frame && panel_->isVisible()) return;
    // A move alone shows the same picture: only a new size repaints.
    const bool resized = !placed_ || placed_->size != frame->size;
    panel_->setFrame(*frame, resized);
    panel_->orderFrontRegardless();
    placed_ = frame;
}

}  // namespace ordivo
