/*
 * Draws the round companion button and turns clicks and keys into model calls. What is open is
 * asked of the model, which reads the workspace, so the widget holds only its hover state.
 * `setHovered` starts the tween, each tween step runs `step`, which updates the scale and glow and
 * asks for a repaint, and `paintEvent` draws the tint and ring from the same tween value.
 */
#include "app/editor/companion_menu.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/app_state.h"
#include "app/editor/scale_effect.h"
#include "style/backgrounds.h"
#include "style/glass_menu.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kRingWidth = 1.5;
constexpr qreal kGlowOpacity = 0.6;
constexpr qreal kGlowBlur = 10;

}  // namespace

CompanionMenu::CompanionMenu(AppState& state, const QUuid& slotId, QWidget* parent)
    : QWidget(parent),
      state_(state),
      model_(state, slotId),
      menu_(new GlassMenu(this)),
      hover_(this, 0.0, [this] { step(hover_.value()); }),
      effect_(new ScaleEffect(this)) {
    setFixedSize(side, side);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The effect is told the largest scale and blur that `step` will ask of it, before it is
    // installed.
    effect_->setReach(hoverScale, kGlowBlur);
    setGraphicsEffect(effect_);
    Look::shared().watch(this);
    // The glow colour is handed to the effect as a value, so a new palette reaches it only by
    // running `step` again at the current hover.
    connect(&Look::shared(), &Look::changed, this, [this] { step(hover_.value()); });
    buildMenu();
    connect(&state_, &AppState::libraryChanged, this, &CompanionMenu::refresh);
    refresh();
    step(0);
}

void CompanionMenu::buildMenu() {
    menu_->setIconSize(QSize(18, 18));
    for (const CompanionMenuModel::Section& section : CompanionMenuModel::sections()) {
        menu_->addSection(section.title);
        for (const CompanionMenuModel::Item& item : section.items) {
            QAction* action = menu_->addAction(Symbols::icon(item.symbol), item.title);
            // The item is captured by copy: the list it comes from is a temporary that is gone
            // once the menu is built, while the action lives on.
            connect(action, &QAction::triggered, this, [this, item] { model_.choose(item); });
        }
    }
}

void CompanionMenu::refresh() {
    setToolTip(model_.helpText());
    setAccessibleName(model_.accessibleName());
    // The glyph is not stored here; the repaint asks the model for it again.
    update();
}

void CompanionMenu::activate() {
    // Decided at the moment of the click, so one button closes an existing companion and otherwise
    // opens the menu 6 points below itself.
    if (model_.isOpen()) {
        model_.close();
    } else {
        menu_->popup(mapToGlobal(QPoint(0, height() + 6)));
    }
}

void CompanionMenu::setHovered(bool hovered) {
    // A repeated enter or leave must not restart the animation.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
}

void CompanionMenu::step(double hover) {
    const Look::Palette& palette = Look::shared().palette();
    effect_->setScale(1 + (hoverScale - 1) * hover);
    // The scale follows the raw tween value, but the opacity is clamped because it must stay
    // within 0 to 1. At hover 0.5 the scale is 1.06 and the glow opacity 0.3.
    effect_->setGlow(Shape::circle().path(QRectF(rect())),
                     Theme::withOpacity(palette.glow, kGlowOpacity * std::clamp(hover, 0.0, 1.0)),
                     kGlowBlur);
    update();
}

void CompanionMenu::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void CompanionMenu::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void CompanionMenu::mouseReleaseEvent(QMouseEvent* event) {
    // Dragging off the button before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        activate();
    QWidget::mouseReleaseEvent(event);
}

void CompanionMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CompanionMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(rect());
    const double h = std::clamp(hover_.value(), 0.0, 1.0);
    // The tint and the ring come in with the hover; at rest the glass is plain.
    std::optional<QColor> tint;
    if (h > 0) tint = Theme::withOpacity(Look::shared().palette().accent, h);
    BgGlass{Shape::circle(), tint, false}.paint(p, circle, [&] {
        Symbols::paint(p, circle, model_.glyph(), glyphPoints, Theme::Ink::primary());
    });
    if (h > 0) {
        // The ring is inset by half its width so the stroke's outer edge stays on the circle: at
        // full hover it is 1.5 wide and inset by 0.75.
        const qreal width = kRingWidth * h;
        strokePath(p, Shape::circle().insetPath(circle, width / 2),
                   QBrush(Theme::accentGradient(circle)), width);
    }
}

}  // namespace ordivo
