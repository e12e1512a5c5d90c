/*
 * Animates a change of screen with two still pictures taken at the start. run() lays the slide
 * over the view; it ends by itself in finish(), or early in abandon(), and deletes itself either
 * way.
 */
#include "companions/notes/page_slide.h"

#include <QLayout>
#include <QPainter>

namespace ordivo {

namespace {

QPixmap pictureOf(QWidget* page, QSize size) {
    // The incoming page may not have been laid out yet: it gets its final size and layout first,
    // or the picture would not match the page shown later.
    page->resize(size);
    if (page->layout()) page->layout()->activate();
    return page->grab();
}

}  // namespace

PageSlide* PageSlide::run(QWidget* view, QWidget* leaving, QWidget* coming, bool fromTrailing) {
    if (!view->isVisible() || !leaving || !coming || view->size().isEmpty()) return nullptr;
    auto* slide = new PageSlide(view, pictureOf(leaving, view->size()), coming, fromTrailing);
    slide->show();
    slide->raise();
    return slide;
}

void PageSlide::abandon() {
    progress_.animation().stop();
    // With no page to show, finish() could no longer bring back a page already left.
    comingPage_ = nullptr;
    hide();
    deleteLater();
}

PageSlide::PageSlide(QWidget* view, QPixmap leaving, QWidget* coming, bool fromTrailing)
    : QWidget(view),
      leaving_(std::move(leaving)),
      coming_(pictureOf(coming, view->size())),
      comingPage_(coming),
      direction_(fromTrailing ? 1 : -1),
      progress_(this, 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(view->rect());
    coming->hide();
    connect(&progress_.animation(), &QVariantAnimation::finished, this, [this] { finish(); });
    progress_.animateTo(1.0, Theme::Motion::snappy());
}

void PageSlide::finish() {
    if (comingPage_) {
        comingPage_->show();
        comingPage_->setFocus();
    }
    deleteLater();
}

void PageSlide::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double t = progress_.value();
    // Only the opacity is clamped; positions follow `t`. At 0.25, 300 wide, going deeper: the old
    // page is at -75 with opacity 0.75, the new one at 225 with 0.25.
    const double shown = std::clamp(t, 0.0, 1.0);
    const qreal w = width();
    p.setOpacity(1.0 - shown);
    p.drawPixmap(QPointF(-direction_ * w * t, 0), leaving_);
    p.setOpacity(shown);
    p.drawPixmap(QPointF(direction_ * w * (1.0 - t), 0), coming_);
}

}  // namespace ordivo
