/*
 * Turns window numbers into pictures in one or two steps. When a fresh list is asked for or a
 * number is unknown, the session's windows are listed on the executor and their frames stored;
 * then one picture is asked for each known window and the answers are gathered. The stored frames
 * decide the pixel sizes, so between listings a size follows the frame as last listed.
 */
#include "finding/window_shots.h"

#include <QPointer>
#include <algorithm>
#include <memory>

#include "platform/platform.h"

namespace ordivo::WindowShots {

namespace {

using Frames = QHash<std::uint32_t, Size>;

// The capturable windows as last listed: window number to frame in points.
// One per platform context, and gone with it: numbers of another desktop's
// windows mean nothing here.
class Known final : public QObject {
  public:
    explicit Known(QObject* owner) : QObject(owner) {}
    Frames frames;
};

// The holder is a child of the platform's defaults object, so Qt deletes it with that object and
// the QPointer turns null. A platform with another defaults object gets a new, empty holder.
Frames& known() {
    static QPointer<Known> instance;
    Defaults& owner = Platform::current().defaults();
    if (!instance || instance->parent() != &owner) instance = new Known(&owner);
    return instance->frames;
}

// Every window of the session that could be captured, off-screen ones too;
// none (a failed listing) without the permission to capture.
void list(std::function<void(std::optional<Frames>)> done) {
    Platform& platform = Platform::current();
    if (!platform.screenCapture().preflight()) {
        // Posted, not called directly, so that the caller's handler still runs on a later turn.
        platform.loop().post([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    const WindowServer& server = platform.windowServer();
    platform.executor().run<std::optional<Frames>>(
        platform.loop(),
        [&server]() -> std::optional<Frames> {
            Frames frames;
            for (const WindowInfo& w : server.windowList(false)) {
                frames.insert(w.number, w.bounds.size);
            }
            return frames;
        },
        std::move(done));
}

// The pictures arrive one by one, in any order; the last one hands them on.
struct Gathering {
    Shots shots;
    qsizetype pending = 0;
    ShotsHandler done;
};

void take(const QList<std::uint32_t>& windows, std::optional<double> maxWidth, ShotsHandler done) {
    Platform& platform = Platform::current();
    const Frames& frames = known();
    const double scale = mainScale();
    QList<std::pair<std::uint32_t, QSize>> asked;
    for (const std::uint32_t number : windows) {
        const auto frame = frames.constFind(number);
        // Unlisted windows are skipped, and so are frames without a positive width, by which
        // pixelSize may divide. The negated test also turns away a width that is not a number.
        if (frame == frames.cend() || !(frame->width > 0)) continue;
        asked.append({number, pixelSize(*frame, scale, maxWidth)});
    }
    if (asked.isEmpty()) {
        platform.loop().post([done = std::move(done)] { done({}); });
        return;
    }
    auto gathering = std::make_shared<Gathering>();
    // The full count stands before the first request, so an early answer cannot bring it to zero
    // while others are still to be asked for.
    gathering->pending = asked.size();
    gathering->done = std::move(done);
    for (const auto& [number, pixels] : asked) {
        platform.screenCapture().captureWindow(number, pixels,
                                               [gathering, number = number](const QImage& image) {
                                                   if (!image.isNull())
                                                       gathering->shots.insert(number, image);
                                                   // A failed picture counts as well, or done would
                                                   // never run.
                                                   if (--gathering->pending == 0)
                                                       gathering->done(gathering->shots);
                                               });
    }
}

}  // namespace

double mainScale() {
    const Displays& displays = Platform::current().displays();
    const std::optional<std::uint32_t> main = displays.mainDisplay();
    if (!main) return 2;
    for (const DisplayInfo& screen : displays.screens()) {
        if (screen.number == main) return screen.scale;
    }
    return 2;
}

QSize pixelSize(const Size& frame, double scale, std::optional<double> maxWidth) {
    // An 800 by 600 frame at scale 2 with a maxWidth of 400 gets min(2, 0.5) = 0.5, so 400 by 300
    // pixels.
    const double factor = maxWidth ? std::min(scale, *maxWidth / frame.width) : scale;
    return QSize(int(factor * frame.width), int(factor * frame.height));
}

void capture(const QList<std::uint32_t>& windows, std::optional<double> maxWidth, bool freshList,
             ShotsHandler done) {
    const Frames& frames = known();
    // One unknown number is enough for a new listing, so a number that no listing holds causes one
    // on every call.
    const bool missing = std::any_of(windows.cbegin(), windows.cend(),
                                     [&frames](std::uint32_t n) { return !frames.contains(n); });
    if (!freshList && !missing) {
        take(windows, maxWidth, std::move(done));
        return;
    }
    // The pictures wait for the listing, because take reads the stored frames again to get their
    // sizes.
    list([windows, maxWidth, done = std::move(done)](std::optional<Frames> listed) mutable {
        // A failed listing keeps what the last one found.
        if (listed) known() = std::move(*listed);
        take(windows, maxWidth, std::move(done));
    });
}

}  // namespace ordivo::WindowShots
