/*
 * Shows the library's workspaces as a row of buttons that scrolls sideways, and turns clicks into
 * calls on the application state. Data runs one way: a library change triggers sync(), which has
 * chips() build plain Chip values, matches them by id to the buttons already there and lays the
 * row out again. A click does not touch the row; it calls AppState, and the row follows when
 * libraryChanged arrives. Scrolling, range changes and resizing all end in updateFade(), which
 * needs the effect made in the constructor.
 */
#include "menu/workspace_chips.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "app/app_state.h"
#include "app/key_names.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace WorkspaceChipsModel {

// Active and default are found by comparing ids, so when no workspace matches, no chip carries the
// flag. Numbers follow the position: the item at index 0 gets number 1 and the caption of "⌃⌥1".
QList<Chip> chips(const WorkspaceLibrary& library) {
    QList<Chip> all;
    for (qsizetype p = 0; p < library.items.size(); ++p) {
        const Workspace& workspace = library.items.at(p);
        Chip chip;
        chip.id = workspace.id;
        chip.number = int(p) + 1;
        chip.name = workspace.name;
        chip.active = workspace.id == library.activeID;
        chip.isDefault = workspace.id == library.defaultID;
        chip.help = KeyNames::caption(QStringLiteral("⌃⌥%1").arg(chip.number));
        all.append(chip);
    }
    return all;
}

QString plusHelp() {
    return QStringLiteral("Nuevo espacio desde el actual");
}

void choose(AppState& state, const QUuid& id) {
    state.switchWorkspace(id);
}

void addFromActive(AppState& state) {
    state.duplicateWorkspace();
}

}  // namespace WorkspaceChipsModel

namespace {

constexpr qreal kChipPadding = 10;
constexpr qreal kDisc = 16;
constexpr qreal kGap = 6;
constexpr qreal kStarPoints = 8;

QFont numberFont() {
    QFont font = Theme::font(10, QFont::Bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

QFont nameFont(bool active) {
    return Theme::font(12, active ? QFont::DemiBold : QFont::Medium);
}

// Linear blend: t = 0 gives a, t = 1 gives b, and mix(0.12, 0.3, 0.5) gives 0.21.
double mix(double a, double b, double t) {
    return a + (b - a) * t;
}

// The "+" chip: a faint disc with a plus.
class PlusChip final : public QAbstractButton {
  public:
    explicit PlusChip(QWidget* parent) : QAbstractButton(parent) {
        setFixedSize(WorkspaceChips::chipHeight, WorkspaceChips::chipHeight);
        setCursor(Qt::PointingHandCursor);
        setToolTip(WorkspaceChipsModel::plusHelp());
        setAccessibleName(WorkspaceChipsModel::plusHelp());
        // A click leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget is as wide as it is high, so the ellipse comes out as a circle.
        const QRectF disc = QRectF(rect());
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(isDown() ? 0.14 : 0.07));
        p.drawEllipse(disc);
        Symbols::paint(p, disc, QStringLiteral("plus"), 11, Theme::Ink::secondary());
    }
};

}  // namespace

// The tween starts at 0, the inactive look. Its callback just repaints, because the size depends
// on chip_ and not on how far the tween has come.
WorkspaceChipButton::WorkspaceChipButton(QWidget* parent)
    : QAbstractButton(parent), active_(this, 0.0, [this] { update(); }) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    Look::shared().watch(this);
}

void WorkspaceChipButton::setChip(const WorkspaceChipsModel::Chip& chip, bool animated) {
    // Compared before chip_ is overwritten. The active flag counts as a size change because the
    // active name is set in a heavier font, which can be wider.
    const bool resized = chip.name != chip_.name || chip.active != chip_.active ||
                         chip.isDefault != chip_.isDefault || chip.number != chip_.number;
    chip_ = chip;
    setToolTip(chip.help);
    setAccessibleName(chip.name);
    const double target = chip.active ? 1.0 : 0.0;
    if (animated)
        active_.animateTo(target, Theme::Motion::snappy());
    else
        active_.jumpTo(target);
    // Has the parent layout ask sizeHint() again. The repaint below is still needed for changes
    // that leave the tween's target alone, such as a new number.
    if (resized) updateGeometry();
    update();
}

// Adds up the same steps that paintEvent() walks through, so the two must change together. A name
// 51.3 wide counts as 52, and a chip without the star becomes 10 + 16 + 6 + 52 + 10 = 94 wide.
QSize WorkspaceChipButton::sizeHint() const {
    qreal width = kChipPadding + kDisc + kGap +
                  std::ceil(QFontMetricsF(nameFont(chip_.active)).horizontalAdvance(chip_.name));
    if (chip_.isDefault) width += kGap + Symbols::side(kStarPoints);
    width += kChipPadding;
    return QSize(int(std::ceil(width)), WorkspaceChips::chipHeight);
}

void WorkspaceChipButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Used below as an opacity and as the weight in mix(), so it must stay between 0 and 1
    // whatever the tween reports.
    const double a = std::clamp(active_.value(), 0.0, 1.0);
    const QRectF bounds = QRectF(rect());
    const Shape capsule = Shape::capsule();
    const QPainterPath path = capsule.path(bounds);
    // The plain fill fades out while the gradient fades in: halfway, white is at 0.035 and the
    // gradient at half opacity.
    p.fillPath(path, Theme::white(0.07 * (1 - a)));
    if (a > 0) {
        p.setOpacity(a);
        p.fillPath(path, Theme::accentGradient(bounds));
        // Without this reset the border, disc and text would be drawn at the gradient's opacity
        // too.
        p.setOpacity(1);
    }
    if (isDown()) p.fillPath(path, Theme::black(0.12));
    // The path is inset by half the line's width, so the outer half of the stroke is not cut off
    // at the widget's edge.
    strokePath(p, capsule.insetPath(bounds, 0.5), Theme::white(mix(0.12, 0.3, a)), 1);

    qreal x = kChipPadding;
    const QRectF disc(x, (bounds.height() - kDisc) / 2, kDisc, kDisc);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::white(mix(0.08, 0.25, a)));
    p.drawEllipse(disc);
    p.setFont(numberFont());
    p.setPen(Theme::Ink::primary());
    p.drawText(disc, Qt::AlignCenter, QString::number(chip_.number));
    x += kDisc + kGap;

    const QFont font = nameFont(chip_.active);
    // Measured and rounded as in sizeHint(). The text box gets one pixel more, but x advances by
    // the plain width, so the star lands where the hint reserved room for it.
    const qreal nameWidth = std::ceil(QFontMetricsF(font).horizontalAdvance(chip_.name));
    p.setFont(font);
    p.drawText(QRectF(x, 0, nameWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
               chip_.name);
    x += nameWidth;
    if (chip_.isDefault) {
        x += kGap;
        const qreal side = Symbols::side(kStarPoints);
        Symbols::paint(p, QRectF(x, (bounds.height() - side) / 2, side, side),
                       QStringLiteral("star.fill"), kStarPoints,
                       Theme::withOpacity(Theme::Ink::primary(), 0.7));
    }
}

WorkspaceChips::WorkspaceChips(AppState& state, QWidget* parent)
    : QScrollArea(parent), state_(state), row_(new QWidget), layout_(new QHBoxLayout(row_)) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row keeps its own size instead of being stretched or squeezed to the viewport; what
    // sticks out becomes the scroll range.
    setWidgetResizable(false);
    viewport()->setAutoFillBackground(false);
    row_->setAutoFillBackground(false);
    row_->setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(spacing);
    // Holds row_ at the layout's size hint, so it grows and shrinks as chips come and go.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    plus_ = new PlusChip(row_);
    connect(plus_, &QAbstractButton::clicked, this,
            [this] { WorkspaceChipsModel::addFromActive(state_); });
    layout_->addWidget(plus_, 0, Qt::AlignVCenter);
    // The scroll area takes ownership of row_ and with it of the chips. Qt also switches on the
    // widget's background filling here, so it has to be switched off again afterwards.
    setWidget(row_);
    // The row shows the panel's glass through it.
    row_->setAutoFillBackground(false);
    // The effect sits on the viewport and not on row_, so the fade stays at the visible edges
    // while the chips move beneath it.
    fade_ = new QGraphicsOpacityEffect(viewport());
    fade_->setOpacity(1);
    viewport()->setGraphicsEffect(fade_);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &WorkspaceChips::updateFade);
    // Adding or removing chips can change the range while the scroll value stays the same.
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, &WorkspaceChips::updateFade);
    // Fills the row once by hand; from then on the signal does it. state_ is a reference, so the
    // state must outlive this widget.
    sync();
    connect(&state_, &AppState::libraryChanged, this, &WorkspaceChips::sync);
}

// Walks the layout because the hash chips_ has no order. The cast gives null for the "+" chip,
// which is thereby left out.
QList<WorkspaceChipButton*> WorkspaceChips::chipsInOrder() const {
    QList<WorkspaceChipButton*> ordered;
    for (int i = 0; i < layout_->count(); ++i) {
        if (auto* chip = qobject_cast<WorkspaceChipButton*>(layout_->itemAt(i)->widget()))
            ordered.append(chip);
    }
    return ordered;
}

QAbstractButton* WorkspaceChips::plusChip() const {
    return plus_;
}

void WorkspaceChips::sync() {
    const QList<WorkspaceChipsModel::Chip> wanted = WorkspaceChipsModel::chips(state_.library());
    QHash<QUuid, WorkspaceChipButton*> kept;
    for (const WorkspaceChipsModel::Chip& chip : wanted) {
        // Taking each wanted button out leaves just the outdated ones in chips_. With A, B and C
        // present and B and D wanted, B is reused, D is created, and A and C remain to be deleted.
        WorkspaceChipButton* button = chips_.take(chip.id);
        const bool fresh = button == nullptr;
        if (fresh) {
            button = new WorkspaceChipButton(row_);
            // The lambda needs its own copy, since chip refers into a list that ends with this
            // call.
            const QUuid id = chip.id;
            connect(button, &QAbstractButton::clicked, this,
                    [this, id] { WorkspaceChipsModel::choose(state_, id); });
        }
        // A new chip (the copy just made) shows its state at once; a chip
        // that stays glides to its new look.
        button->setChip(chip, !fresh && isVisible());
        kept.insert(chip.id, button);
    }
    // Deleting a button also removes its item from the layout.
    for (WorkspaceChipButton* gone : std::as_const(chips_)) delete gone;
    chips_ = kept;
    // Library order, the "+" chip last.
    for (const WorkspaceChipsModel::Chip& chip : wanted) layout_->removeWidget(chips_[chip.id]);
    layout_->removeWidget(plus_);
    // addWidget() appends, so taking every chip out first and adding them back in turn is what
    // produces the order.
    for (const WorkspaceChipsModel::Chip& chip : wanted)
        layout_->addWidget(chips_[chip.id], 0, Qt::AlignVCenter);
    layout_->addWidget(plus_, 0, Qt::AlignVCenter);
    // Chips created after the row was shown start hidden, and a layout leaves hidden widgets out
    // of its sums.
    for (WorkspaceChipButton* chip : std::as_const(chips_)) chip->show();
    // Places the chips now instead of at the next event, because ensureWidgetVisible() below reads
    // their positions.
    layout_->activate();
    for (const WorkspaceChipsModel::Chip& chip : wanted) {
        if (chip.active) ensureWidgetVisible(chips_[chip.id], 24, 0);
    }
}

QSize WorkspaceChips::sizeHint() const {
    return QSize(row_->sizeHint().width(), chipHeight);
}

// One square is enough: a narrower row scrolls instead of forcing its parent to grow.
QSize WorkspaceChips::minimumSizeHint() const {
    return QSize(chipHeight, chipHeight);
}

void WorkspaceChips::wheelEvent(QWheelEvent* event) {
    // The row only scrolls sideways: an ordinary wheel turns move it too.
    const QPoint delta =
        event->pixelDelta().isNull() ? event->angleDelta() / 4 : event->pixelDelta();
    // The larger axis wins, and a tie goes to the vertical one. A usual wheel notch of 120 becomes
    // 30 pixels; a positive step moves towards the start, and the scroll bar clamps the result.
    const int step = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - step);
    event->accept();
}

void WorkspaceChips::updateFade() {
    // Chips cut by an edge fade out there, so the row reads as going on.
    const QScrollBar* bar = horizontalScrollBar();
    const bool before = bar->value() > bar->minimum();
    const bool after = bar->value() < bar->maximum();
    // When everything fits, the effect is off and the viewport is drawn without a mask.
    fade_->setEnabled(before || after);
    if (!before && !after) return;
    // At least 1, since it divides below.
    const qreal width = std::max(1, viewport()->width());
    // For a viewport 280 wide the fade takes 0.1 of each end. Below 56 the cap of 0.5 keeps the
    // two inner stops from crossing.
    const qreal edge = std::min(fadeWidth / width, 0.5);
    QLinearGradient mask(0, 0, width, 0);
    mask.setColorAt(0, before ? Qt::transparent : Qt::black);
    mask.setColorAt(edge, Qt::black);
    mask.setColorAt(1 - edge, Qt::black);
    mask.setColorAt(1, after ? Qt::transparent : Qt::black);
    fade_->setOpacityMask(mask);
}

void WorkspaceChips::resizeEvent(QResizeEvent* event) {
    // The base class updates the scroll range first; the fade and the scrolling to the active chip
    // depend on it.
    QScrollArea::resizeEvent(event);
    updateFade();
    for (WorkspaceChipButton* chip : std::as_const(chips_)) {
        if (chip->chip().active) ensureWidgetVisible(chip, 24, 0);
    }
}

}  // namespace ordivo
