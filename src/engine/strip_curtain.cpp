/*
 * Draws a moving picture of the strip over the real one. The curtain holds the tiles, the
 * backdrop, the track's offset and the opacity; a view keeps a reference to it and reads these
 * afresh at each paint, so an animation has only to change a field and ask for a repaint. Slide
 * and fade run on separate timers, which can overlap, and take their progress from the loop's
 * clock rather than from a count of ticks. Ordering out is final: it drops the pictures, and later
 * updates are ignored.
 */
#include "engine/strip_curtain.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/panels/floating_panel.h"
#include "platform/platform.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Transient, out of the window cycle, beside full-screen windows.
constexpr unsigned kCurtainBehavior =
    8 | FloatingPanel::ignoresCycle | FloatingPanel::fullScreenAuxiliary;
constexpr double kFrame = 1.0 / 60;
constexpr double kStiffness = 380;
constexpr double kDamping = 38;
constexpr double kLongestSlide = 0.55;
constexpr double kTileRadius = 14;
constexpr double kIconSide = 80;

// The period of the undamped spring: 2π over the root of 380 is about 0.32 s.
double springResponse() {
    return 2 * std::numbers::pi / std::sqrt(kStiffness);
}

// The damping ratio: 38 over twice the root of 380 is about 0.97. That is just under 1, so the
// track overshoots very slightly, which slideReach allows for.
double springDamping() {
    return kDamping / (2 * std::sqrt(kStiffness));
}

// Draws `image` filling `box`, cut to its aspect.
void drawFilling(QPainter& p, const QRectF& box, const QImage& image) {
    if (image.isNull() || box.isEmpty()) return;
    // An image of 1600 by 900 in a box of 800 by 800 scales to about 1422 by 800; centred, it
    // loses about 311 on either side to the clip.
    const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    p.drawImage(target, image);
    p.restore();
}

}  // namespace

// Paints the backdrop and the track as the curtain stands now.
class StripCurtainView final : public QWidget {
  public:
    explicit StripCurtainView(const StripCurtain& curtain) : curtain_(curtain) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        // The fade: the panel is translucent, the view paints at the
        // curtain's opacity.
        p.setOpacity(curtain_.opacity());
        // This dark ground is what shows while there is no backdrop.
        p.fillRect(bounds, QColor::fromRgbF(0.04f, 0.05f, 0.09f));
        drawFilling(p, bounds, curtain_.background());
        for (const StripCurtain::Item& item : curtain_.items()) {
            const QRectF tile(item.x - curtain_.offset(), 0, item.width, bounds.height());
            if (!tile.intersects(bounds)) continue;
            paintTile(p, tile, item);
        }
    }

  private:
    static void paintTile(QPainter& p, const QRectF& tile, const StripCurtain::Item& item) {
        QPainterPath shape;
        shape.addRoundedRect(tile, kTileRadius, kTileRadius);
        p.save();
        p.setClipPath(shape, Qt::IntersectClip);
        if (!item.image.isNull()) {
            drawFilling(p, tile, item.image);
            p.restore();
            return;
        }
        p.fillPath(shape, QColor::fromRgbF(0.14f, 0.14f, 0.14f, 0.96f));
        const QRectF icon(tile.center() - QPointF(kIconSide / 2, kIconSide / 2),
                          QSizeF(kIconSide, kIconSide));
        item.icon.paint(&p, icon.toAlignedRect(), Qt::AlignCenter);
        // The clip goes before the outline is drawn; the inset of half a point keeps the thin line
        // inside the tile.
        p.restore();
        p.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.12f), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(tile.adjusted(0.5, 0.5, -0.5, -0.5), kTileRadius, kTileRadius);
    }

    const StripCurtain& curtain_;
};

double StripCurtain::slideDuration() {
    return std::min(kLongestSlide,
                    Theme::Motion::springSettleTime(springResponse(), springDamping(), 0.001));
}

// From the end of the duration on it is exactly `to`, so cutting the spring short leaves no
// remainder.
double StripCurtain::slidePosition(double from, double to, double t) {
    if (t >= slideDuration()) return to;
    return from + (to - from) * Theme::Motion::springPosition(springResponse(), springDamping(), t);
}

std::pair<double, double> StripCurtain::slideReach(double from, double to) {
    // Sampled finer than the frames the slide is drawn at.
    constexpr int kSamples = 256;
    // The two ends are in from the start, so the samples need only cover what lies between.
    std::pair<double, double> reach = std::minmax(from, to);
    const double duration = slideDuration();
    for (int i = 1; i < kSamples; ++i) {
        const double at = slidePosition(from, to, duration * i / kSamples);
        reach = {std::min(reach.first, at), std::max(reach.second, at)};
    }
    return reach;
}

StripCurtain::StripCurtain(const Rect& frame, QList<Item> items, const QImage& background,
                           double offset)
    : panel_(std::make_unique<FloatingPanel>(frame, QString(), FloatingPanel::floatingLevel,
                                             kCurtainBehavior)),
      items_(std::move(items)),
      background_(background),
      offset_(offset) {
    panel_->setIgnoresMouseEvents(true);
    // The backdrop covers all of it, every frame of a slide.
    panel_->setFillsFrame(true);
    view_ = new StripCurtainView(*this);
    panel_->setContentView(new FirstMouseHostingView(view_));
    panel_->orderFrontRegardless();
}

// The timer callbacks hold a bare `this`, so neither may tick after the curtain is gone.
StripCurtain::~StripCurtain() {
    slide_.cancel();
    fade_.cancel();
}

// A slide under way is dropped, along with its `done`, and the new one starts from the offset
// reached so far. A late tick skips ahead instead of making the slide longer.
void StripCurtain::animate(double offset, std::function<void()> done) {
    slide_.cancel();
    MainLoop& loop = Platform::current().loop();
    const double from = offset_;
    const double start = loop.now();
    slide_ = loop.every(kFrame, [this, from, offset, start, done = std::move(done)] {
        MainLoop& loop = Platform::current().loop();
        const double t = loop.now() - start;
        offset_ = slidePosition(from, offset, t);
        redraw();
        if (t < slideDuration()) return;
        slide_.cancel();
        loop.post(done);
    });
}

void StripCurtain::setOffset(double offset) {
    slide_.cancel();
    offset_ = offset;
    redraw();
}

void StripCurtain::update(const QHash<int, QImage>& images, const QImage& background) {
    // Pictures that arrive after the curtain went would only be held.
    if (out_) return;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        // A null picture leaves the tile with what it has.
        if (it.key() >= 0 && it.key() < items_.size() && !it.value().isNull()) {
            items_[it.key()].image = it.value();
        }
    }
    if (!background.isNull()) background_ = background;
    redraw();
}

// Starts from the present opacity and falls in a straight line: from 1 it is at 0.5 after 0.07 s.
// A slide under way goes on.
void StripCurtain::fadeOut(std::function<void()> done) {
    fade_.cancel();
    MainLoop& loop = Platform::current().loop();
    const double start = loop.now();
    const double from = opacity_;
    fade_ = loop.every(kFrame, [this, start, from, done = std::move(done)] {
        MainLoop& loop = Platform::current().loop();
        const double t = (loop.now() - start) / fadeDuration;
        opacity_ = std::max(0.0, from * (1 - t));
        redraw();
        if (t < 1) return;
        fade_.cancel();
        orderOut();
        loop.post(done);
    });
}

// Leaves both timers alone: a curtain ordered out in mid-slide, as long as it lives, still reaches
// its end and runs `done`, so the controller's settle comes for a replaced one too.
void StripCurtain::orderOut() {
    panel_->orderOut();
    out_ = true;
    // Never shown again: the pictures go, the controller's cache keeps its
    // own.
    for (Item& item : items_) item.image = QImage();
    background_ = QImage();
}

bool StripCurtain::shown() const {
    return panel_->isVisible();
}

void StripCurtain::redraw() {
    view_->update();
}

}  // namespace ordivo
