/*
 * Measures a card from its layout and keeps the widget at that height, then paints and fades it in
 * inside a transparent host. Layout requests and show events lead to fit, which resizes the card
 * and passes a new height to the callback given at construction. The host places the card at a
 * fixed offset and paints the glass behind it from the card's geometry, so the card has to ask its
 * parent for a repaint when its height changes.
 */
#include "focus/focus_card.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "focus/focus_panels.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

FocusCard::FocusCard(double width, std::function<void(double)> resize, QWidget* content,
                     QWidget* parent)
    : QWidget(parent), resize_(std::move(resize)), content_(content) {
    setFixedWidth(int(std::lround(width)));
    // The margin lies inside the content, so that what spills past its
    // controls (the glow of a button) has the card to spill into.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    content_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    column->addWidget(content_);
}

// The height of wrapping text depends on the width, so the size hint alone could be wrong for a
// card of fixed width.
int FocusCard::naturalHeight() const {
    QLayout* column = layout();
    return column->hasHeightForWidth() ? column->heightForWidth(width())
                                       : column->sizeHint().height();
}

bool FocusCard::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) fit();
    return handled;
}

// The card's glass is painted by its host: the shadow needs the room around it.
void FocusCard::fit() {
    const int height = naturalHeight();
    if (height != this->height()) {
        resize(width(), height);
        if (parentWidget()) parentWidget()->update();
    }
    if (height == reported_) return;
    // Stored before the callback runs: if the callback leads back here with the same height, the
    // check above ends the round.
    reported_ = height;
    if (resize_) resize_(height);
}

FocusCardHost::FocusCardHost(FocusCard* card, std::function<void()> escape, QWidget* parent)
    : QWidget(parent), card_(card), escape_(std::move(escape)) {
    setAttribute(Qt::WA_TranslucentBackground);
    card_->setParent(this);
    card_->move(int(FocusPanels::kSide), int(FocusPanels::kTop));
    Look::shared().watch(this);
}

void FocusCardHost::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    BgGlass{Shape::roundedRect(FocusCard::kRadius), Theme::warning(), true}.paint(
        p, QRectF(card_->geometry()));
}

void FocusCardHost::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    card_->move(int(FocusPanels::kSide), int(FocusPanels::kTop));
}

void FocusCardHost::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the panel again must not replay the fade.
    if (shown_) return;
    shown_ = true;
    auto* fade = new QGraphicsOpacityEffect(this);
    fade->setOpacity(0);
    setGraphicsEffect(fade);
    auto* in = new QVariantAnimation(this);
    Theme::Motion::snappy().apply(*in);
    in->setStartValue(0.0);
    in->setEndValue(1.0);
    // The effect is the context object, so this connection ends when the effect is deleted; the
    // cap covers an easing curve that runs past 1.
    connect(in, &QVariantAnimation::valueChanged, fade,
            [fade](const QVariant& value) { fade->setOpacity(std::min(1.0, value.toDouble())); });
    // Once in, the card draws straight to the panel again.
    connect(in, &QVariantAnimation::finished, this, [this] { setGraphicsEffect(nullptr); });
    in->start(QAbstractAnimation::DeleteWhenStopped);
}

void FocusCardHost::keyPressEvent(QKeyEvent* event) {
    // A key press that the focused child ignores climbs to its parents, which is how Escape
    // reaches the host.
    if (escape_ && event->key() == Qt::Key_Escape) {
        event->accept();
        escape_();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace ordivo
