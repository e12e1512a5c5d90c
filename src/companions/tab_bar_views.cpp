/*
 * Draws the bar of a stacked slot and turns clicks and drags on it into tab selections and moves.
 * CompactTabsView receives the content and hands tabs and actions on to its TabBarView, while a
 * single tween, open_, fades the capsules out as the pills fade in. A TabPill forwards its mouse
 * events to the TabBarView, which holds the drag state and derives the pills' places from it; it
 * expects pressed, then dragged, then released. A drop only reports the move, and the tabs take
 * their new order when setTabs brings it.
 */
#include "companions/tab_bar_views.h"

#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPathStroker>

#include "app/panels/app_icons.h"
#include "companions/bar_painting.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr double kPillPadX = 1, kPillPadY = 3;          // around the row of pills
constexpr double kExpandedPadX = 4, kExpandedPadY = 3;  // around the expanded face
// Distance from the pill's edge to its icon and from its text to the other edge, then the gap
// between icon and text, then the icon's side.
constexpr double kPillInset = 11, kPillIconGap = 7, kIcon = 16;

}  // namespace

// --- CompactTabsView -----------------------------------------------------------

CompactTabsView::CompactTabsView(TabsContent content, QWidget* parent)
    : HoverSurface(parent),
      content_(std::move(content)),
      pills_(new TabBarView(this)),
      open_(this, content_.expanded ? 1.0 : 0.0, [this] {
          if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(pills_->graphicsEffect()))
              effect->setOpacity(open_.value());
          // Hidden outright near zero, because a widget that is merely transparent would still
          // take the mouse.
          pills_->setVisible(open_.value() > 0.01);
          update();
      }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    Look::shared().watch(this);
    // The tween's callback finds this effect through graphicsEffect(), so it must be set on the
    // pills for the fade to show. The pills' widget takes ownership of it.
    auto* effect = new QGraphicsOpacityEffect(pills_);
    effect->setOpacity(open_.value());
    pills_->setGraphicsEffect(effect);
    pills_->setVisible(content_.expanded);
    // The parameter is taken by value, so the member is copied first and that copy is moved back
    // into it.
    setContent(content_);
}

QString CompactTabsView::tooltip(int tabs, bool expanded) {
    if (expanded) return QString();
    return QString::asprintf("%lld pestañas: pasa el mouse para verlas", qint64(tabs));
}

void CompactTabsView::setContent(TabsContent content) {
    content_ = std::move(content);
    // Tabs go in before the actions; both must be passed on with each new content, or a click
    // would report through callbacks of the previous one.
    pills_->setTabs(content_.tabs, content_.active);
    pills_->setActions(content_.select, content_.move);
    setToolTip(tooltip(int(content_.tabs.size()), content_.expanded));
    open_.animateTo(content_.expanded ? 1.0 : 0.0, Theme::Motion::snappy());
    update();
}

void CompactTabsView::placePills() {
    // The pills' view fills the window, room included: a lifted pill's
    // shadow reaches past the bar.
    pills_->setGeometry(rect());
    // Insets the bar by 4 and 3 points a side: a bar of 300 by 40 leaves the pills 292 by 34.
    pills_->setArea(
        BarRoom::bar(*this).adjusted(kExpandedPadX, kExpandedPadY, -kExpandedPadX, -kExpandedPadY));
}

void CompactTabsView::resizeEvent(QResizeEvent*) {
    placePills();
}

void CompactTabsView::paintEvent(QPaintEvent*) {
    // The capsules' opacity is the complement of the pills', so at open_ 0.25 they draw at 0.75
    // and the two faces cross-fade.
    const double closed = 1 - open_.value();
    if (closed <= 0.01) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(closed);
    const QRectF bar = BarRoom::bar(*this);
    BarPainting::collapsedTrack(p, bar);
    // Only the capsules draw: the collapsed bar sits on the window's top edge.
    const QList<QRectF> capsules = TabBarLayout::capsules(bar, int(content_.tabs.size()));
    for (int i = 0; i < capsules.size(); ++i) {
        // One capsule is made per tab, so the index fits both lists. Without an active tab the
        // optional equals no id and no capsule is lit.
        BarPainting::capsule(p, capsules[i], content_.active == content_.tabs[i].id,
                             Theme::white(0.35));
    }
}

// --- TabBarView ----------------------------------------------------------------

TabBarView::TabBarView(QWidget* parent)
    : QWidget(parent), dragX_(this, 0.0, [this] { layoutPills(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
}

// Pills are reused by position, not by tab: after a reorder the widgets stay where they are and
// show other tabs. That keeps a pill alive while its own click is still being handled.
void TabBarView::setTabs(const QList<BarTab>& tabs, std::optional<int> active) {
    tabs_ = tabs;
    active_ = active;
    while (pills_.size() > tabs_.size()) {
        // Gone once its events are done: it may be the pill being clicked.
        TabPill* pill = pills_.takeLast();
        // Deletion waits for the event loop, so hiding takes the surplus pill off the screen at
        // once.
        pill->hide();
        pill->deleteLater();
    }
    for (int i = 0; i < tabs_.size(); ++i) {
        if (i < pills_.size()) {
            pills_[i]->setTab(tabs_[i]);
        } else {
            auto* pill = new TabPill(tabs_[i], this);
            pill->show();
            pills_.append(pill);
        }
        pills_[i]->setActive(active_ == tabs_[i].id);
    }
    layoutPills();
}

void TabBarView::setArea(const QRectF& area) {
    if (area_ == area) return;
    area_ = area;
    layoutPills();
}

void TabBarView::setActions(std::function<void(int)> select, std::function<void(int, int)> move) {
    select_ = std::move(select);
    move_ = std::move(move);
}

double TabBarView::pillWidth() const {
    // The side padding comes off first: an area of 292 with two tabs gives (290 - 5) / 2 = 142.5
    // points a pill.
    return TabBarLayout::pillWidth(area().width() - 2 * kPillPadX, int(tabs_.size()),
                                   TabBarLayout::pillSpacing);
}

void TabBarView::layoutPills() {
    const QRectF area = this->area();
    const double w = pillWidth();
    const double h = std::max(0.0, area.height() - 2 * kPillPadY);
    for (int i = 0; i < pills_.size(); ++i) {
        TabPill* pill = pills_[i];
        // A dragged pill is known by its tab's id, a pill sliding back by its position. At most
        // one of the two cases shifts a pill, since sliding counts only while nothing is dragged.
        const bool moving = dragging_ ? *dragging_ == pill->tab().id : false;
        const bool sliding = !dragging_ && sliding_ == i;
        const double shift = moving || sliding ? dragX_.value() : 0;
        // With the area at 4 and pills of 100, the third pill starts at 4 + 1 + 2 * 105 = 215
        // before any shift.
        const double x = area.left() + kPillPadX + i * (w + TabBarLayout::pillSpacing) + shift;
        pill->setGeometry(QRectF(x, area.top() + kPillPadY, w, h).toRect());
        if (moving) pill->raise();
    }
    update();
}

void TabBarView::resizeEvent(QResizeEvent*) {
    layoutPills();
}

void TabBarView::pressed(TabPill*, double globalX) {
    // A press ends a slide still under way, so the offset of the last drag does not carry into
    // this one.
    sliding_.reset();
    dragging_.reset();
    dragX_.jumpTo(0);
    grabStart_ = globalX;
}

void TabBarView::dragged(TabPill* pill, double globalX) {
    const double dx = globalX - grabStart_;
    // The 5 point threshold guards only the start. Once dragging, a pill brought back near its
    // origin stays a drag and its release is not taken as a click.
    if (!dragging_ && std::abs(dx) < dragStart) return;
    dragging_ = pill->tab().id;
    pill->setLifted(true);
    dragX_.jumpTo(dx);
    layoutPills();
}

void TabBarView::released(TabPill* pill, double globalX) {
    const int position = int(pills_.indexOf(pill));
    if (!dragging_) {
        // A copy: the call may bring new actions.
        if (const auto select = select_) select(pill->tab().id);
        return;
    }
    const double dx = globalX - grabStart_;
    const int target = TabBarLayout::dropPosition(position, dx, pillWidth(),
                                                  TabBarLayout::pillSpacing, int(tabs_.size()));
    // Both ids are read from the order before the move: the dragged tab's and that of the tab now
    // standing at the drop place.
    const int from = pill->tab().id, to = tabs_[target].id;
    // The drag state is cleared before the move is reported, so a refresh set off by that call
    // finds no drag in progress.
    dragging_.reset();
    pill->setLifted(false);
    // The pill slides back from where it was let go; a move puts the tabs
    // in their new order with the next refresh.
    sliding_ = position;
    dragX_.jumpTo(dx);
    dragX_.animateTo(0.0, Theme::Motion::snappy());
    if (target == position) return;
    // Copied for the same reason as the select action above.
    if (const auto move = move_) move(from, to);
}

void TabBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const Look::Palette& palette = Look::shared().palette();
    // What the pills cast around themselves, which their own rectangles
    // cannot hold: the active pill's glowing rim and a lifted pill's shadow.
    for (const TabPill* pill : pills_) {
        const QRectF r = QRectF(pill->geometry());
        const QPainterPath outline = Shape::capsule().path(r);
        if (pill->lifted()) {
            const auto [near, far] = BgGlass{Shape::capsule(), std::nullopt, true}.shadows();
            paintShadow(p, outline, near.color, near.blur, near.offset);
            paintShadow(p, outline, far.color, far.blur, far.offset);
        }
        if (pill->isActive()) {
            // Only the outline's stroke casts the glow, so the light follows the rim instead of
            // filling the pill's shape.
            QPainterPathStroker stroker;
            stroker.setWidth(1.5);
            paintShadow(p, stroker.createStroke(outline), Theme::withOpacity(palette.glow, 0.6), 8,
                        QPointF());
        }
    }
}

// --- TabPill -------------------------------------------------------------------

TabPill::TabPill(const BarTab& tab, TabBarView* bar)
    : QWidget(bar), bar_(bar), hover_(this, 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_Hover);
    setTab(tab);
}

void TabPill::setTab(const BarTab& tab) {
    tab_ = tab;
    setToolTip(tab_.title);
    setAccessibleName(label());
    update();
}

void TabPill::setActive(bool active) {
    if (active == active_) return;
    active_ = active;
    setAccessibleDescription(active ? QStringLiteral("seleccionada") : QString());
    update();
}

void TabPill::setLifted(bool lifted) {
    if (lifted == lifted_) return;
    lifted_ = lifted;
    // Repaints the pill alone. Its shadow is drawn by the bar, whose layoutPills asks for that
    // repaint.
    update();
}

QString TabPill::label() const {
    return barLabel(tab_.bundle, tab_.title);
}

void TabPill::enterEvent(QEnterEvent* event) {
    hover_.animateTo(1.0, Theme::Motion::snappy());
    QWidget::enterEvent(event);
}

void TabPill::leaveEvent(QEvent* event) {
    hover_.animateTo(0.0, Theme::Motion::snappy());
    QWidget::leaveEvent(event);
}

void TabPill::mousePressEvent(QMouseEvent* event) {
    // Screen coordinates are needed because the pill moves with the drag: measured in its own
    // coordinates, the pointer would seem to stand still.
    if (event->button() == Qt::LeftButton) bar_->pressed(this, event->globalPosition().x());
}

void TabPill::mouseMoveEvent(QMouseEvent* event) {
    // Move events name no single button, so the held buttons are tested here, unlike in press and
    // release.
    if (event->buttons() & Qt::LeftButton) bar_->dragged(this, event->globalPosition().x());
}

void TabPill::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) bar_->released(this, event->globalPosition().x());
}

void TabPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QRectF r(rect());
    if (lifted_) {
        // Scales about the centre: moving the origin there and back keeps the pill from growing to
        // the right and down only.
        p.translate(r.center());
        p.scale(1.04, 1.04);
        p.translate(-r.center());
    }
    const Look::Palette& palette = Look::shared().palette();
    const Shape capsule = Shape::capsule();
    BgGlass glass{capsule, active_ ? std::optional<QColor>(palette.accent) : std::nullopt, false};
    glass.paint(p, r, [&] {
        if (!active_ && hover_.value() > 0)
            p.fillPath(capsule.path(r), Theme::white(0.06 * hover_.value()));
        const QRectF icon(r.left() + kPillInset, r.center().y() - kIcon / 2, kIcon, kIcon);
        BarPainting::appIcon(p, icon, tab_.bundle);
        const double textLeft = icon.right() + kPillIconGap;
        // In a pill 100 wide the icon spans 11 to 27 and the text runs from 34 to 89, 55 points. A
        // pill too narrow for text gets a width of zero, not a negative one.
        const QRectF text(textLeft, r.top(), std::max(0.0, r.right() - kPillInset - textLeft),
                          r.height());
        BarPainting::label(p, text, label(), 12, active_ ? QFont::DemiBold : QFont::Medium,
                           active_ ? Theme::Ink::primary() : Theme::Ink::secondary(),
                           Qt::ElideMiddle);
    });
    // The inset is half the stroke's width, which keeps the whole line inside the widget's
    // rectangle.
    if (active_) strokePath(p, capsule.insetPath(r, 0.75), Theme::accentGradient(r), 1.5);
}

}  // namespace ordivo
