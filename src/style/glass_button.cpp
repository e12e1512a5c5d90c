/*
 * Implements a push button drawn as a glass or accent capsule, with animated hover and press and,
 * in the prominent style, a glow around it. Pointer, press and enabled events update the body's
 * state and start animations; their values land in hover_ and press_, from which both paintEvent
 * and syncGlow work. The glow is drawn by a graphics effect that keeps its own copy of colour,
 * shape and opacity, so syncGlow must run after anything that changes one of them.
 */
#include "style/glass_button.h"

#include <QEnterEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// Only the part of a glow outside the bright capsule shows: at the nominal
// blur it reads as a rim. Half as wide again reads as the glow it is meant to be.
constexpr double kGlowSpread = 1.5;

}  // namespace

void GlowEffect::setGlow(const Glow& resting, const Glow& hovering, double hover,
                         const QPainterPath& shape, double opacity) {
    // Compared before the fields are overwritten. Qt needs to hear about new bounds just when a
    // radius or the shape's extent changes; a plain hover step needs no more than a repaint.
    const bool reach = resting.radius != resting_.radius || hovering.radius != hovering_.radius ||
                       shape.boundingRect() != shape_.boundingRect();
    resting_ = resting;
    hovering_ = hovering;
    hover_ = std::clamp(hover, 0.0, 1.0);
    shape_ = shape;
    opacity_ = opacity;
    if (reach) updateBoundingRect();
    update();
}

QColor GlowEffect::color() const {
    // The colour switches at the halfway point while the alpha blends smoothly. The button passes
    // the same base colour for both ends, so the switch does not show.
    QColor c = hover_ < 0.5 ? resting_.color : hovering_.color;
    c.setAlphaF(float(mix(resting_.color.alphaF(), hovering_.color.alphaF(), hover_)));
    return c;
}

qreal GlowEffect::blurRadius() const {
    return mix(resting_.radius, hovering_.radius, hover_);
}

QRectF GlowEffect::boundingRectFor(const QRectF& rect) const {
    // Qt asks with the widget's rectangle in its parent's coordinates too,
    // so the reach is measured around `rect`; the capsule never leaves it.
    const qreal reach = std::max(resting_.radius, hovering_.radius);
    return rect | shadowBounds(rect, reach, QPointF());
}

void GlowEffect::draw(QPainter* painter) {
    const double outer = painter->opacity();
    const double base = outer * opacity_;
    // Crossfades two finished shadows instead of blurring at an in-between radius: at hover 0.25
    // the resting glow is drawn at 0.75 and the hovering one at 0.25. At either end the one with
    // no weight is skipped.
    for (const auto& [glow, weight] :
         {std::pair{resting_, 1 - hover_}, std::pair{hovering_, hover_}}) {
        if (weight <= 0) continue;
        painter->setOpacity(base * weight);
        paintShadow(*painter, shape_, glow.color, glow.radius, QPointF());
    }
    // The button applies its body's opacity itself in paintEvent, so the painter's opacity goes
    // back first; otherwise a faded button would be faded twice.
    painter->setOpacity(outer);
    drawSource(painter);
}

std::optional<GlassButtonBody::Glow> GlassButtonBody::glow() const {
    // Gives the end state for the current hover, without animation; the plain style has no glow.
    if (!style_.prominent) return std::nullopt;
    return hovering() ? hoverGlow : restingGlow;
}

GlassButton::GlassButton(GlassButtonStyle style, const QString& text, const QString& symbol,
                         QWidget* parent)
    : QPushButton(text, parent),
      body_(style),
      symbol_(symbol),
      hoverAnimation_(new QVariantAnimation(this)),
      pressAnimation_(new QVariantAnimation(this)) {
    setAttribute(Qt::WA_Hover);
    // Clicks act without taking the keyboard from whatever has it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (auto* animation : {hoverAnimation_, pressAnimation_}) {
        Theme::Motion::snappy().apply(*animation);
    }
    // Each animation step stores its value before syncGlow and the repaint read it, so capsule and
    // glow show the same moment.
    connect(hoverAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        hover_ = v.toDouble();
        syncGlow();
        update();
    });
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        press_ = v.toDouble();
        syncGlow();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        body_.setPressed(true);
        animateTo(pressAnimation_, 1);
    });
    connect(this, &QAbstractButton::released, this, [this] {
        body_.setPressed(false);
        animateTo(pressAnimation_, 0);
    });
    Look::shared().watch(this);
    // The glow's colour is copied from the palette into the effect, so a new look has to be copied
    // again; repainting alone would keep the old colour.
    connect(&Look::shared(), &Look::changed, this, &GlassButton::syncGlow);
    body_.setEnabled(isEnabled());
    syncGlow();
    syncAccessibleName();
}

GlassButton::~GlassButton() = default;

void GlassButton::setGlassStyle(GlassButtonStyle style) {
    body_.setStyle(style);
    syncGlow();
    update();
}

void GlassButton::setLabelColor(std::optional<QColor> color) {
    if (labelColor_ == color) return;
    labelColor_ = color;
    update();
}

void GlassButton::setSymbol(const QString& symbol) {
    symbol_ = symbol;
    syncAccessibleName();
    // The symbol counts towards the size hint, so layouts must ask for it again.
    updateGeometry();
    update();
}

// Adds up the same parts that paintEvent lays out: symbol, gap, text and padding on both sides.
// The gap counts only when symbol and text are both present. Change the two methods together, or
// the label no longer fits its capsule.
QSize GlassButton::sizeHint() const {
    const QFontMetricsF metrics(Theme::font(GlassButtonBody::labelPoints, QFont::DemiBold));
    qreal width = 0;
    if (!symbol_.isEmpty()) width += Symbols::side(GlassButtonBody::labelPoints);
    if (!symbol_.isEmpty() && !text().isEmpty()) width += GlassButtonBody::symbolSpacing;
    if (!text().isEmpty()) width += metrics.horizontalAdvance(text());
    width += 2 * GlassButtonBody::horizontalPadding;
    const qreal height = std::max(GlassButtonBody::minimumHeight, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void GlassButton::animateTo(QVariantAnimation* animation, double target) {
    // Starts from the value now on screen, so a reversal does not jump: if the pointer leaves at
    // 0.4, the hover runs from 0.4 to 0.
    const double current = animation == hoverAnimation_ ? hover_ : press_;
    animation->stop();
    animation->setStartValue(current);
    animation->setEndValue(target);
    animation->start();
}

void GlassButton::syncGlow() {
    if (!body_.style().prominent) {
        if (glowEffect_) setGraphicsEffect(nullptr);  // deletes it
        // The widget owns the effect and destroys it when it is replaced, so the pointer is
        // cleared to let a later prominent style create a new one.
        glowEffect_ = nullptr;
        return;
    }
    if (!glowEffect_) {
        glowEffect_ = new GlowEffect(this);
        setGraphicsEffect(glowEffect_);
    }
    // The glow follows the animated hover and press; a disabled button
    // stays small.
    const QColor glow = Look::shared().palette().glow;
    const auto end = [&](GlassButtonBody::Glow g) {
        return GlowEffect::Glow{Theme::withOpacity(glow, g.opacity), g.radius * kGlowSpread};
    };
    const GlowEffect::Glow resting = end(GlassButtonBody::restingGlow);
    const GlowEffect::Glow hovering = end(GlassButtonBody::hoverGlow);
    glowEffect_->setGlow(resting, hovering, body_.enabled() ? hover_ : 0, capsulePath(),
                         body_.opacity());
}

QPainterPath GlassButton::capsulePath() const {
    const QRectF bounds = QRectF(rect());
    const double scale = mix(1.0, 0.96, press_);
    // Scales around the centre: points are moved to the origin, scaled and moved back. Fully
    // pressed, a capsule 100 wide becomes 96 and starts at 2. The factor 0.96 must match the one
    // in paintEvent, or the glow would part from the capsule.
    QTransform t;
    t.translate(bounds.center().x(), bounds.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(Shape::capsule().path(bounds));
}

void GlassButton::syncAccessibleName() {
    // A button with a text is named by it; an icon-only one by its help text.
    if (text().isEmpty()) setAccessibleName(toolTip());
}

bool GlassButton::event(QEvent* event) {
    // Help text is often set after construction, so the accessible name is refreshed whenever it
    // changes.
    if (event->type() == QEvent::ToolTipChange) syncAccessibleName();
    return QPushButton::event(event);
}

void GlassButton::enterEvent(QEnterEvent* event) {
    body_.pointerEntered();
    // The body decides whether the pointer counts as hovering, so its state is updated before the
    // target is chosen.
    animateTo(hoverAnimation_, body_.hovering() ? 1 : 0);
    QPushButton::enterEvent(event);
}

void GlassButton::leaveEvent(QEvent* event) {
    body_.pointerLeft();
    animateTo(hoverAnimation_, 0);
    QPushButton::leaveEvent(event);
}

void GlassButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        // The body has to know the new state before hovering() is asked. The glow is synced
        // directly as well, since its opacity comes from the body and not from the animation.
        body_.setEnabled(isEnabled());
        // Enabled again under a pointer that entered while it was enabled:
        // the hover look comes back.
        animateTo(hoverAnimation_, body_.hovering() ? 1 : 0);
        syncGlow();
        update();
    }
    QPushButton::changeEvent(event);
}

void GlassButton::resizeEvent(QResizeEvent* event) {
    // The glow's capsule is built from the widget's rectangle and has to follow its size.
    syncGlow();
    QPushButton::resizeEvent(event);
}

void GlassButton::setLabelAlignment(Qt::Alignment alignment) {
    if (alignment == labelAlignment_) return;
    labelAlignment_ = alignment;
    update();
}

void GlassButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(body_.opacity());
    const QRectF bounds = QRectF(rect());
    const double scale = mix(1.0, 0.96, press_);
    painter.translate(bounds.center());
    painter.scale(scale, scale);
    painter.translate(-bounds.center());

    // A disabled button is drawn unhovered at once, even while hover_ is still running back to 0.
    const double hover = body_.enabled() ? hover_ : 0;
    const Shape capsule = Shape::capsule();
    const QPainterPath path = capsule.path(bounds);
    if (body_.style().prominent) {
        painter.fillPath(path, Theme::accentGradient(bounds));
        strokePath(painter, capsule.insetPath(bounds, 0.5), Theme::white(0.35), 1);
    } else {
        // Halfway through the hover the fill is white at 0.11 and the border at 0.19.
        painter.fillPath(path, Theme::white(mix(0.08, 0.14, hover)));
        strokePath(painter, capsule.insetPath(bounds, 0.5), Theme::white(mix(0.14, 0.24, hover)),
                   1);
    }

    const QFont font = Theme::font(GlassButtonBody::labelPoints, QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const qreal symbolSide = symbol_.isEmpty() ? 0 : Symbols::side(GlassButtonBody::labelPoints);
    const qreal gap =
        (!symbol_.isEmpty() && !text().isEmpty()) ? GlassButtonBody::symbolSpacing : 0;
    const qreal textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    // Symbol, gap and text are centred as one block: 16 + 6 + 60 = 82 starts 41 left of the
    // centre. Left alignment starts after the padding instead.
    qreal x = labelAlignment_ & Qt::AlignLeft
                  ? bounds.left() + GlassButtonBody::horizontalPadding
                  : bounds.center().x() - (symbolSide + gap + textWidth) / 2;
    if (!symbol_.isEmpty()) {
        const QRectF box(x, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide);
        Symbols::paint(painter, box, symbol_, GlassButtonBody::labelPoints,
                       labelColor_.value_or(Theme::Ink::primary()));
        x += symbolSide + gap;
    }
    if (!text().isEmpty()) {
        painter.setFont(font);
        painter.setPen(labelColor_.value_or(Theme::Ink::primary()));
        // The extra unit leaves room for rounding, so the last glyph is not cut at the measured
        // width.
        painter.drawText(QRectF(x, bounds.top(), textWidth + 1, bounds.height()),
                         Qt::AlignVCenter | Qt::AlignLeft, text());
    }
    // Only Tab gives a glass button the keyboard: then it shows a ring.
    if (hasFocus()) strokePath(painter, capsule.insetPath(bounds, 1.5), Theme::white(0.8), 1.5);
}

}  // namespace ordivo
