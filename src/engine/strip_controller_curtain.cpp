// The strip curtain's side of the controller: showing it, filling it with
// pictures, sliding it and taking it away.
#include <QSet>
#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "app/app_state.h"
#include "app/model/strip_layout.h"
#include "app/panels/app_icons.h"
#include "app/panels/focus_border.h"
#include "engine/strip_controller.h"
#include "engine/strip_curtain.h"
#include "finding/window_shots.h"
#include "platform/platform.h"

namespace ordivo {

namespace {

// The desktop picture behind a strip is reused this long.
constexpr double kBackgroundAge = 120;
// The pause between the end of a slide and the fade.
constexpr double kSettleDelay = 0.06;
// Pictures are never wider than this many pixels: they only fill a tile of
// the window's size on one screen.
constexpr double kLargestPicture = 2560;

QList<AXElement> picked(const QList<AXElement>& wins, const QList<int>& indices) {
    QList<AXElement> result;
    for (const int i : indices) {
        if (i < wins.size()) result.append(wins[i]);
    }
    return result;
}

}  // namespace

// Picks the tiles a view of `rect` passes while its offset moves through `reach`, then cuts the
// list to what the picture budget holds. The result is ordered by distance from the view's middle
// at `focus`, not from left to right.
QList<int> StripController::tilesDrawn(const QList<double>& widths, const Rect& rect,
                                       std::pair<double, double> reach, double focus) const {
    const QList<double> positions = StripLayout::positions(widths, gap());
    QList<int> drawn;
    for (int i = 0; i < widths.size(); ++i) {
        // A tile counts when it overlaps the span the view sweeps; touching an edge is not enough.
        // With a view 1000 wide and a reach of 200 to 700, the span is 200 to 1700.
        if (positions[i] < reach.second + rect.width() && positions[i] + widths[i] > reach.first) {
            drawn.append(i);
        }
    }
    // A long slide crosses more tiles than the budget holds: those nearest
    // where the eye rests come first; the rest keep what the cache has, or
    // their icons.
    const double middle = focus + rect.width() / 2;
    std::stable_sort(drawn.begin(), drawn.end(), [&](int a, int b) {
        return std::abs(positions[a] + widths[a] / 2 - middle) <
               std::abs(positions[b] + widths[b] / 2 - middle);
    });
    const double scale = WindowShots::mainScale();
    const qsizetype budget = pictureBudget();
    qsizetype bytes = 0;
    // Each tile is charged 4 bytes a pixel: 2000 by 1600 pixels cost 12,800,000. With a budget of
    // 30,000,000 the third such tile goes over, so `k` is 2 and two stay. The nearest tile stays
    // whatever it costs.
    for (int k = 0; k < drawn.size(); ++k) {
        const QSize pixels =
            WindowShots::pixelSize(Size{widths[drawn[k]], rect.height()}, scale, kLargestPicture);
        bytes += qsizetype(pixels.width()) * pixels.height() * 4;
        if (bytes > budget && k > 0) {
            drawn.resize(k);
            break;
        }
    }
    return drawn;
}

QList<AXElement> StripController::shownAt(const QList<AXElement>& wins, const QList<double>& widths,
                                          const Rect& rect, double offset) const {
    return picked(wins, tilesDrawn(widths, rect, {offset, offset}, offset));
}

// Lays the curtain over the strip before `apply` runs, so the jump of the real windows happens
// behind it, then asks for new pictures and springs the track to `to`. The end of the spring leads
// to settle, which fades the curtain.
void StripController::slide(const Screen& screen, const Rect& rect, const QList<AXElement>& wins,
                            const QList<double>& widths, double from, double to,
                            const std::function<void()>& apply) {
    if (!Platform::current().screenCapture().preflight()) {
        apply();
        return;
    }
    // Tells a settle still waiting from an earlier slide that its final pictures are no longer
    // wanted.
    ++generation_;
    const std::shared_ptr<StripCurtain> c = showCurtain(screen, rect, wins, widths, from);
    apply();
    refreshShots(c, screen, rect, wins,
                 tilesDrawn(widths, rect, StripCurtain::slideReach(from, to), to));
    const int gen = generation_;
    const std::weak_ptr<StripController*> weak = self_;
    const QList<AXElement> shown = shownAt(wins, widths, rect, to);
    // The callback holds this curtain, so settle fades the one that slid even when `curtain_` has
    // since been replaced.
    c->animate(to, [weak, c, gen, shown] {
        if (const auto self = weak.lock()) (*self)->settle(c, gen, shown);
    });
}

void StripController::setCurtain(std::shared_ptr<StripCurtain> curtain) {
    curtain_ = std::move(curtain);
    // The focus border stays hidden while a curtain covers the strip.
    state_.focusBorder().refresh();
}

// Builds the curtain from what the caches hold now, so it can appear without waiting for a
// capture; refreshShots brings newer pictures later. A curtain already up is ordered out first and
// gives up its pictures.
std::shared_ptr<StripCurtain> StripController::showCurtain(const Screen& screen, const Rect& rect,
                                                           const QList<AXElement>& wins,
                                                           const QList<double>& widths,
                                                           double offset) {
    if (curtain_) curtain_->orderOut();
    const QList<double> positions = StripLayout::positions(widths, gap());
    Accessibility& ax = Platform::current().ax();
    QList<StripCurtain::Item> items;
    QHash<QString, QIcon> icons;
    // Item `i` stands for window `i`: StripCurtain::update finds tiles by that index, so a window
    // without a number or an application still gets an item.
    for (int i = 0; i < wins.size() && i < widths.size(); ++i) {
        StripCurtain::Item item{positions[i], widths[i], {}, {}};
        if (const std::optional<std::uint32_t> number = ax.windowNumber(wins[i])) {
            const auto shot = shots_.find(*number);
            if (shot != shots_.end()) {
                shot->used = ++uses_;
                item.image = shot->image;
            }
        }
        if (const auto app = Platform::current().apps().byPid(wins[i].ownerPid())) {
            // One icon per application, shared by its tiles: a strip may
            // hold many windows of one application.
            auto icon = icons.find(app->bundleIdentifier);
            if (icon == icons.end()) {
                icon = icons.insert(app->bundleIdentifier, AppIcons::icon(app->bundleIdentifier));
            }
            item.icon = *icon;
        }
        items.append(item);
    }
    // The backdrop is taken whatever its age, and is null for a screen with none cached;
    // background() checks the age when refreshShots asks.
    const QImage backdrop = backgrounds_.value(screen.key).image;
    auto c = std::make_shared<StripCurtain>(Screens::toAX(rect), items, backdrop, offset);
    setCurtain(c);
    return c;
}

// Captures the windows first and the backdrop after, and hands both to the curtain in one update.
// A null backdrop leaves the curtain's own in place while the pictures still go in.
void StripController::refreshShots(const std::shared_ptr<StripCurtain>& curtain,
                                   const Screen& screen, const Rect& rect,
                                   const QList<AXElement>& wins, const QList<int>& drawn) {
    const std::weak_ptr<StripController*> weak = self_;
    // The pictures go into that curtain even when a newer one replaced it:
    // it may still be fading.
    capture(wins, drawn, [weak, curtain, screen, rect](const Images& images) {
        const auto self = weak.lock();
        if (!self) return;
        (*self)->background(screen, rect, [curtain, images](const QImage& backdrop) {
            curtain->update(images, backdrop);
        });
    });
}

// Waits, fades, then captures, each step started by the callback of the one before. `gen` guards
// just the last step: the curtain has to go even when another slide has begun.
void StripController::settle(const std::shared_ptr<StripCurtain>& curtain, int gen,
                             const QList<AXElement>& wins) {
    const std::weak_ptr<StripController*> weak = self_;
    Platform::current().loop().after(kSettleDelay, [weak, curtain, gen, wins] {
        const auto self = weak.lock();
        if (!self) return;
        // Fresh pictures of the windows in their new places, unless the
        // strip is moving again; taken once the curtain let go of the old
        // ones, so that the two sets are never held at once.
        (*self)->fadeAway(curtain, [weak, gen, wins] {
            const auto self = weak.lock();
            // If this is slide 4 and slide 5 has begun, `generation_` is 5 and the capture is left
            // to the settle of slide 5.
            if (!self || gen != (*self)->generation_) return;
            // `wins` is already cut to the tiles in view, so the whole list is captured. The
            // indices count within that list, not along the strip, which does not matter here
            // because the cache goes by window number.
            QList<int> all(wins.size());
            std::iota(all.begin(), all.end(), 0);
            (*self)->capture(wins, all, [](const Images&) {});
        });
    });
}

// Clears `curtain_` once the fade is over, and runs `then` whether or not the curtain was still
// the current one. Neither happens once the controller is gone.
void StripController::fadeAway(const std::shared_ptr<StripCurtain>& curtain,
                               std::function<void()> then) {
    const std::weak_ptr<StripController*> weak = self_;
    curtain->fadeOut([weak, curtain, then = std::move(then)] {
        const auto self = weak.lock();
        if (!self) return;
        // A newer curtain stays.
        if ((*self)->curtain_ == curtain) (*self)->setCurtain(nullptr);
        if (then) then();
    });
}

// Captures the windows at `indices` and caches what comes back. `done` gets the pictures by index
// into `wins`; a window without a number or a picture is missing from them, and its older cached
// picture stays.
void StripController::capture(const QList<AXElement>& wins, const QList<int>& indices,
                              std::function<void(const Images&)> done) {
    Accessibility& ax = Platform::current().ax();
    QList<std::pair<int, std::uint32_t>> wanted;
    QList<std::uint32_t> numbers;
    for (const int i : indices) {
        if (i < 0 || i >= wins.size()) continue;
        const std::optional<std::uint32_t> number = ax.windowNumber(wins[i]);
        if (!number) continue;
        numbers_.insert(wins[i], *number);
        wanted.append({i, *number});
        numbers.append(*number);
    }
    const std::weak_ptr<StripController*> weak = self_;
    // The capture service's own list of windows: a strip window it does not
    // know yet makes it list them again.
    WindowShots::capture(numbers, kLargestPicture, false,
                         [weak, wanted, done = std::move(done)](const WindowShots::Shots& shots) {
                             const auto self = weak.lock();
                             if (!self) return;
                             // These share their pixels with the cache, so a picture that keepShot
                             // evicts later in this loop still reaches `done`.
                             Images images;
                             for (const auto& [index, number] : wanted) {
                                 const auto shot = shots.constFind(number);
                                 if (shot == shots.cend()) continue;
                                 (*self)->keepShot(number, *shot);
                                 images.insert(index, *shot);
                             }
                             done(images);
                         });
}

void StripController::keepShot(std::uint32_t number, const QImage& image) {
    // Replacing the entry alone would leave the old picture's bytes in `shotBytes_`.
    dropShot(number);
    shots_.insert(number, Shot{image, ++uses_});
    shotBytes_ += image.sizeInBytes();
    fitBudget(pictureBudget(), 1);
}

// Drops the least recently used picture until the rest fit or only `keep` are left. keepShot
// passes 1: the newest, with the highest use count, survives even when it alone is over the
// budget.
void StripController::fitBudget(qsizetype budget, qsizetype keep) {
    while (shotBytes_ > budget && shots_.size() > keep) {
        auto oldest = shots_.begin();
        for (auto it = shots_.begin(); it != shots_.end(); ++it) {
            if (it->used < oldest->used) oldest = it;
        }
        shotBytes_ -= oldest->image.sizeInBytes();
        shots_.erase(oldest);
    }
}

// Two full views of pixels at 4 bytes each for every screen with a strip layout, up to the fixed
// ceiling. A view of 3000 by 2000 pixels gives 48,000,000 bytes; without a strip the budget is 0.
qsizetype StripController::pictureBudget() const {
    const double scale = WindowShots::mainScale();
    qsizetype bytes = 0;
    for (const Screen& screen : state_.screens()) {
        const std::optional<ScreenLayout> layout =
            state_.activeWorkspace().layout(screen.layoutKey());
        if (!layout || !layout->isStrip()) continue;
        const QSize pixels =
            WindowShots::pixelSize(screen.visibleFrame().size, scale, std::nullopt);
        bytes += 2 * qsizetype(pixels.width()) * pixels.height() * 4;
    }
    return std::min(bytes, largestPictureBudget);
}

void StripController::dropShot(std::uint32_t number) {
    const auto it = shots_.constFind(number);
    if (it == shots_.cend()) return;
    shotBytes_ -= it->image.sizeInBytes();
    shots_.erase(it);
}

void StripController::forgetWindow(const AXElement& window) {
    const auto it = numbers_.constFind(window);
    if (it == numbers_.cend()) return;
    dropShot(*it);
    numbers_.erase(it);
}

// Gives `done` the desktop picture behind `rect`, from the cache or a new capture. A null image
// means there is none, and `done` is not called if the controller goes during the capture.
void StripController::background(const Screen& screen, const Rect& rect,
                                 std::function<void(const QImage&)> done) {
    Platform& platform = Platform::current();
    MainLoop& loop = platform.loop();
    const auto cached = backgrounds_.constFind(screen.key);
    if (cached != backgrounds_.cend() && loop.now() - cached->at < kBackgroundAge) {
        const QImage image = cached->image;
        loop.post([done, image] { done(image); });
        return;
    }
    const std::uint32_t display = screen.display.number.value_or(0);
    const Rect bounds = platform.displays().displayBounds(display);
    if (bounds.isEmpty()) {
        loop.post([done] { done(QImage()); });
        return;
    }
    // Every window of the session, which leaves the desktop itself.
    QList<std::uint32_t> excluded;
    for (const WindowInfo& w : platform.windowServer().windowList(true)) {
        if (w.layer >= 0) excluded.append(w.number);
    }
    // Made relative to the display: with the display starting at 1440 and the strip at 1500, the
    // source starts at 60.
    const Rect source(rect.minX() - bounds.minX(), rect.minY() - bounds.minY(), rect.width(),
                      rect.height());
    // Held to the pictures' width too: the tiles cover most of it.
    const QSize pixels = WindowShots::pixelSize(Size{rect.width(), rect.height()},
                                                screen.display.scale, kLargestPicture);
    const std::weak_ptr<StripController*> weak = self_;
    const QString key = screen.key;
    platform.screenCapture().captureDisplay(
        display, source, pixels, excluded, [weak, key, done](const QImage& image) {
            const auto self = weak.lock();
            if (!self) return;
            // A failed capture is not cached, so the next call tries again.
            if (!image.isNull()) {
                (*self)->backgrounds_.insert(key,
                                             Background{image, Platform::current().loop().now()});
            }
            done(image);
        });
}

}  // namespace ordivo
