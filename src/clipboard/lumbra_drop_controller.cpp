/*
 * Opens a small floating panel at the pointer and uploads what its view hands over. toggle builds
 * the panel and gives the view two callbacks, one to send and one to close, both holding the
 * controller weakly. send moves the model through sending to done or failed, and the view repaints
 * on the model's signal. Whether the panel is open is decided by panel_ alone; the global click
 * monitor is added after it is shown and removed in close. pasteboardItems uses none of this state
 * and turns the clipboard into items.
 */
#include "clipboard/lumbra_drop_controller.h"

#include <QImage>
#include <algorithm>

#include "app/panels/floating_panel.h"
#include "clipboard/lumbra_drop_view.h"
#include "platform/platform.h"
#include "platform/system_sound.h"

namespace ordivo {

void LumbraDropModel::setStatus(const Status& status) {
    if (status == status_) return;
    // Stored before the signal, so that slots reading status() see the new value.
    status_ = status;
    Q_EMIT statusChanged();
}

LumbraDropController::LumbraDropController() = default;

LumbraDropController::~LumbraDropController() {
    // The platform may already be gone when the controller is destroyed at exit, so it is asked
    // for only while installed.
    if (clickMonitor_ && Platform::installed()) {
        Platform::current().input().removeMonitor(clickMonitor_);
    }
    // Deleted here and not later, because the view refers to model_, which is destroyed once this
    // body ends.
    delete panel_.data();
}

bool LumbraDropController::isOpen() const {
    return !panel_.isNull();
}

FloatingPanel* LumbraDropController::panel() const {
    return panel_;
}

LumbraDropView* LumbraDropController::view() const {
    if (!panel_ || !panel_->contentView()) return nullptr;
    return qobject_cast<LumbraDropView*>(panel_->contentView()->rootView());
}

Rect LumbraDropController::glassFrame(const Rect& visible, const Point& pointer) {
    const auto place = [](double centre, double size, double low, double high) {
        // With a visible range of 0 to 1920 and a width of 340, a pointer at 100 gives max(-70, 8)
        // = 8, and one at 1900 gives min(1572, 1730) = 1572. The upper limit is applied last and
        // so wins in a small frame. std::clamp would not do, as it requires low not to exceed
        // high.
        return std::min(high - size - edgeMargin, std::max(centre - size / 2, low + edgeMargin));
    };
    return Rect(place(pointer.x, glassWidth, visible.minX(), visible.maxX()),
                place(pointer.y, glassHeight, visible.minY(), visible.maxY()), glassWidth,
                glassHeight);
}

Rect LumbraDropController::panelFrame(const Rect& glass) {
    const QMargins room = LumbraDropView::shadowRoom();
    // Screen space runs upwards: the room below the glass comes first.
    return Rect(glass.x() - room.left(), glass.y() - room.bottom(),
                glass.width() + room.left() + room.right(),
                glass.height() + room.top() + room.bottom());
}

void LumbraDropController::toggle() {
    if (panel_) {
        close();
        return;
    }
    // close leaves the last status in place, so an old failure would show again without this.
    model_.setStatus(LumbraDropModel::Status::idle());
    Platform& platform = Platform::current();
    const Point pointer = platform.input().mouseLocation();
    const std::optional<DisplayInfo> display = platform.displays().screenAt(pointer);
    if (!display) return;

    // Kept for watchClicks, which compares clicks with the glass and not with the larger window.
    glass_ = glassFrame(display->visibleFrame, pointer);
    auto* panel = new FloatingPanel(panelFrame(glass_), QStringLiteral("Guardar en Lumbra"),
                                    panelLevel, FloatingPanel::allDesktopsBehavior);
    panel->setShadowMargins(LumbraDropView::shadowRoom());
    const QPointer<LumbraDropController> self(this);
    auto* view = new LumbraDropView(
        model_,
        [self](QList<Lumbra::Item> items) {
            if (self) self->send(std::move(items));
        },
        [self] {
            if (self) self->close();
        });
    panel->setContentView(new FirstMouseHostingView(view));
    panel_ = panel;
    panel->orderFrontRegardless();
    // Ctrl+V and Esc reach the panel without bringing Ordivo forward.
    panel->makeKey();
    view->setFocus();
    watchClicks();
}

void LumbraDropController::watchClicks() {
    const QPointer<LumbraDropController> self(this);
    clickMonitor_ = Platform::current().input().addGlobalMonitor(
        eventMask({EventType::LeftMouseDown, EventType::RightMouseDown}),
        [self](const InputEvent& event) {
            // Where global monitors also see our own windows' clicks, a
            // click on the glass is the panel's; one in the room of its
            // shadow is beside the panel as the user sees it.
            if (!self || !self->panel_ || self->glass_.contains(event.location)) return;
            self->close();
        });
}

// A second call finds no monitor and no panel and does nothing. An upload under way is not
// cancelled; its outcome still reaches the model.
void LumbraDropController::close() {
    if (clickMonitor_) Platform::current().input().removeMonitor(std::exchange(clickMonitor_, 0));
    if (!panel_) return;
    FloatingPanel* panel = panel_;
    // Cleared before the panel is hidden, so isOpen is already false and toggle can build a new
    // panel while the old one waits for deletion.
    panel_ = nullptr;
    panel->orderOut();
    // Esc closes the panel from inside its own key handler.
    panel->deleteLater();
}

void LumbraDropController::send(QList<Lumbra::Item> items) {
    model_.setStatus(LumbraDropModel::Status::sending());
    // Counted before the list is moved into Lumbra::send below.
    const int count = int(items.size());
    const QPointer<LumbraDropController> self(this);
    Lumbra::send(std::move(items), [self, count](const Lumbra::Outcome& failure) {
        if (!self) return;
        if (failure) {
            self->model_.setStatus(LumbraDropModel::Status::failed(*failure));
            SystemSound::play(SystemSound::basso);
            return;
        }
        self->model_.setStatus(LumbraDropModel::Status::done(count));
        SystemSound::play(SystemSound::pop);
        Platform::current().loop().after(closeDelay, [self] {
            if (self) self->close();
        });
    });
}

QList<Lumbra::Item> LumbraDropController::pasteboardItems() {
    const Pasteboard& board = Platform::current().pasteboard();
    QStringList paths;
    for (const QUrl& url : board.fileUrls()) {
        if (url.isLocalFile()) paths.append(url.toLocalFile());
    }
    // Copied files settle the matter even when none can be read: the result is then empty, with no
    // fall back to an image or text.
    if (!paths.isEmpty()) {
        QList<Lumbra::Item> items;
        for (const QString& path : std::as_const(paths)) {
            if (std::optional<Lumbra::Item> item = Lumbra::fileItem(path)) items.append(*item);
        }
        return items;
    }
    // PNG is preferred to TIFF, and either one is decoded and written again as PNG. An image that
    // cannot be decoded falls through to the text.
    std::optional<QByteArray> image = board.data(PasteboardType::png);
    if (!image) image = board.data(PasteboardType::tiff);
    if (image) {
        if (std::optional<QByteArray> png = LumbraDropView::pngOf(QImage::fromData(*image))) {
            return {Lumbra::Item::file(QStringLiteral("Pegado.png"), QStringLiteral("image/png"),
                                       *png)};
        }
    }
    const QString text = board.string().value_or(QString()).trimmed();
    if (text.isEmpty()) return {};
    return {Lumbra::isWebAddress(text) ? Lumbra::Item::link(text) : Lumbra::Item::text(text)};
}

}  // namespace ordivo
