/*
 * Implements a row of exclusive options in three layers: a model with the options and the selected
 * value, one button per option, and the picker that holds both and draws the well and the pill. A
 * click runs from the cell's signal to clicked, which writes the model, moves the pill and then
 * emits the picker's signals. Cells read the model when they measure and paint, and placePill
 * copies the selection into their checked state. The pill takes its place from the cells'
 * geometry, so layoutCells must run before placePill.
 */
#include "style/glass_segmented.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <numeric>

#include "style/backgrounds.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

using Model = GlassSegmentedModel;

// --- model ---------------------------------------------------------------

std::optional<int> GlassSegmentedModel::selectedIndex() const {
    // When several options share a value the first one wins, so at most one cell counts as
    // selected.
    for (size_t i = 0; i < options_.size(); ++i) {
        if (options_[i].value == selection_) return int(i);
    }
    return std::nullopt;
}

std::optional<QVariant> GlassSegmentedModel::click(int index) {
    if (index < 0 || size_t(index) >= options_.size()) return std::nullopt;
    selection_ = options_[size_t(index)].value;
    return selection_;
}

// Example: natural widths 50, 60 and 160 in 300. The first share is 100, so 160 is fixed and 140
// is left for two; the next share is 70, nothing is wider, and the result is 70, 70 and 160. In a
// row that is too narrow every cell ends up fixed and the total overflows: 50 and 60 in 100 stay
// 50 and 60.
std::vector<qreal> GlassSegmentedModel::cellWidths(const std::vector<qreal>& natural,
                                                   qreal available) {
    // Cells wider than an even share keep their width; the others split what
    // is left, until no remaining cell is wider than its share.
    std::vector<qreal> widths = natural;
    std::vector<bool> fixed(natural.size(), false);
    qreal space = available;
    size_t open = natural.size();
    bool changed = true;
    // A repeat needs a cell fixed in the pass before, so the loop must end. The share stays the
    // same within a pass, even as space shrinks.
    while (open > 0 && changed) {
        changed = false;
        const qreal share = space / qreal(open);
        for (size_t i = 0; i < natural.size(); ++i) {
            if (!fixed[i] && natural[i] > share) {
                fixed[i] = true;
                space -= natural[i];
                --open;
                changed = true;
            }
        }
    }
    const qreal share = open > 0 ? std::max(space / qreal(open), qreal(0)) : 0;
    for (size_t i = 0; i < natural.size(); ++i) {
        if (!fixed[i]) widths[i] = std::max(natural[i], share);
    }
    return widths;
}

// --- cell ----------------------------------------------------------------

GlassSegmentCell::GlassSegmentCell(GlassSegmented* picker, int index)
    : QAbstractButton(picker), picker_(picker), index_(index) {
    setCheckable(true);
    // QAbstractButton flips the checked state by itself on a click, and placePill then sets it
    // again from the model. Automatic exclusivity would get in the way: it refuses to uncheck the
    // checked button, which is needed when no option is selected.
    setAutoExclusive(false);
    setFocusPolicy(Qt::TabFocus);
    // The index is not checked, so the model must hold the options before their cells are made, as
    // setOptions sees to.
    const auto& option = picker->model().options()[size_t(index)];
    setText(option.label);
    setAccessibleName(option.label);
    connect(this, &QAbstractButton::clicked, picker, [this] { picker_->clicked(index_); });
}

QSize GlassSegmentCell::sizeHint() const {
    const auto& option = picker_->model().options()[size_t(index_)];
    // Measured in the heavier weight so selecting never widens a cell.
    const QFontMetricsF metrics(Theme::font(Model::labelPoints, QFont::DemiBold));
    qreal width = metrics.horizontalAdvance(option.label) + 2 * Model::labelPadding;
    if (!option.symbol.isEmpty()) width += Symbols::side(Model::labelPoints) + Model::symbolSpacing;
    const qreal height = std::max(Model::cellMinimumHeight, metrics.height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void GlassSegmentCell::paintEvent(QPaintEvent*) {
    const auto& option = picker_->model().options()[size_t(index_)];
    const bool selected = picker_->model().isSelected(index_);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A plain button dims its label while it is held down.
    if (isDown()) painter.setOpacity(0.6);
    const QColor ink = selected ? Theme::Ink::primary() : Theme::Ink::secondary();
    const QFont font = Theme::font(Model::labelPoints, selected ? QFont::DemiBold : QFont::Medium);
    const QFontMetricsF metrics(font);
    const qreal symbolSide = option.symbol.isEmpty() ? 0 : Symbols::side(Model::labelPoints);
    const qreal gap = option.symbol.isEmpty() ? 0 : Model::symbolSpacing;
    const qreal textWidth = metrics.horizontalAdvance(option.label);
    const QRectF bounds(rect());
    qreal x = bounds.center().x() - (symbolSide + gap + textWidth) / 2;
    if (!option.symbol.isEmpty()) {
        Symbols::paint(painter,
                       QRectF(x, bounds.center().y() - symbolSide / 2, symbolSide, symbolSide),
                       option.symbol, Model::labelPoints, ink);
        x += symbolSide + gap;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, 0, textWidth + 1, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     option.label);
    if (hasFocus()) {
        strokePath(painter, continuousRoundedRect(bounds.adjusted(1, 1, -1, -1), Model::pillRadius),
                   Theme::white(0.5), 1.5);
    }
}

void GlassSegmentCell::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        // The arrows move only the focus; the selection changes on Return or Enter, or on Space
        // through the base class.
        case Qt::Key_Left:
            picker_->moveFocus(index_, -1);
            return;
        case Qt::Key_Right:
            picker_->moveFocus(index_, +1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            click();
            return;
        default:
            QAbstractButton::keyPressEvent(event);
    }
}

// --- picker --------------------------------------------------------------

GlassSegmented::GlassSegmented(QWidget* parent)
    : QWidget(parent), pillAnimation_(new QVariantAnimation(this)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Theme::Motion::snappy().apply(*pillAnimation_);
    connect(pillAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        pill_ = v.toRectF();
        update();
    });
}

void GlassSegmented::setOptions(std::vector<GlassSegmentedModel::Option> options) {
    // Cells look up their option by index, so the old ones go before the options change.
    for (auto* cell : cells_) delete cell;
    cells_.clear();
    model_.setOptions(std::move(options));
    for (size_t i = 0; i < model_.options().size(); ++i) {
        auto* cell = new GlassSegmentCell(this, int(i));
        // A child added to a parent that is already visible stays hidden until it is shown.
        cell->show();
        cells_.push_back(cell);
    }
    updateGeometry();
    layoutCells();
    // The model keeps its selected value when the options change: the pill lands on the new option
    // with that value, or disappears if there is none. No signal is emitted.
    placePill(false);
}

void GlassSegmented::setSelection(const QVariant& value) {
    const bool changed = model_.selection() != value;
    model_.setSelection(value);
    placePill(false);
    if (changed) Q_EMIT selectionChanged(value);
}

GlassSegmentCell* GlassSegmented::cell(int index) const {
    if (index < 0 || size_t(index) >= cells_.size()) return nullptr;
    return cells_[size_t(index)];
}

QSize GlassSegmented::sizeHint() const {
    qreal width = 2 * Model::padding;
    qreal height = Model::cellMinimumHeight;
    for (auto* cell : cells_) {
        width += cell->sizeHint().width();
        height = std::max(height, qreal(cell->sizeHint().height()));
    }
    if (!cells_.empty()) width += Model::spacing * qreal(cells_.size() - 1);
    return QSize(int(std::ceil(width)), int(std::ceil(height + 2 * Model::padding)));
}

// The index must be valid. The geometry is in the picker's coordinates, the same ones that
// paintEvent draws the pill in.
QRectF GlassSegmented::cellRect(int index) const {
    return cells_[size_t(index)]->geometry();
}

void GlassSegmented::layoutCells() {
    if (cells_.empty()) return;
    std::vector<qreal> natural;
    for (auto* cell : cells_) natural.push_back(cell->sizeHint().width());
    const qreal inner = width() - 2 * Model::padding - Model::spacing * qreal(cells_.size() - 1);
    const auto widths = Model::cellWidths(natural, inner);
    qreal x = Model::padding;
    const qreal h = height() - 2 * Model::padding;
    for (size_t i = 0; i < cells_.size(); ++i) {
        // Both edges are rounded instead of the width, so rounding errors do not add up. In a
        // picker 300 wide, three equal cells of 96.67 run from 3 to 100, 102 to 198 and 200 to
        // 297, which leaves exactly the padding of 3 at the right.
        const int left = int(std::lround(x));
        const int right = int(std::lround(x + widths[i]));
        cells_[i]->setGeometry(left, int(Model::padding), right - left, int(h));
        x += widths[i] + Model::spacing;
    }
}

void GlassSegmented::placePill(bool animated) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->setChecked(model_.isSelected(int(i)));
        cells_[i]->update();
    }
    const auto index = model_.selectedIndex();
    // A slide still running would go on writing pill_ over the value set below.
    pillAnimation_->stop();
    if (!index) {
        pill_.reset();
    } else if (animated && pill_) {
        // If a slide was cut short, pill_ holds the rectangle it had reached, so the new slide
        // goes on from there without a jump.
        pillAnimation_->setStartValue(*pill_);
        pillAnimation_->setEndValue(cellRect(*index));
        pillAnimation_->start();
    } else {
        pill_ = cellRect(*index);
    }
    update();
}

void GlassSegmented::clicked(int index) {
    // Kept before click overwrites it, so that a click on the selected option emits activated but
    // not selectionChanged.
    const QVariant before = model_.selection();
    const auto written = model_.click(index);
    if (!written) return;
    placePill(true);
    Q_EMIT activated(*written);
    if (before != *written) Q_EMIT selectionChanged(*written);
}

void GlassSegmented::moveFocus(int from, int step) {
    // The focus stops at the ends and does not wrap: from the last of three cells, 2 + 1 is
    // clamped to 2. The caller is a cell, so there is at least one and the upper bound is not
    // below 0.
    const int to = std::clamp(from + step, 0, int(cells_.size()) - 1);
    if (auto* target = cell(to)) target->setFocus(Qt::TabFocusReason);
}

void GlassSegmented::resizeEvent(QResizeEvent*) {
    layoutCells();
    placePill(false);
}

void GlassSegmented::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const BgWell well{Model::wellRadius};
    well.paintBehind(painter, bounds);
    if (pill_) {
        const QPainterPath pill = continuousRoundedRect(*pill_, Model::pillRadius);
        QLinearGradient fill(pill_->topLeft(), pill_->bottomLeft());
        fill.setColorAt(0, Theme::white(0.16));
        fill.setColorAt(1, Theme::white(0.08));
        painter.fillPath(pill, fill);
        strokePath(painter, Shape::roundedRect(Model::pillRadius).insetPath(*pill_, 0.5),
                   Theme::white(0.14), 1);
    }
    // The well's inner border lies over the content, the cells included.
    well.paintOver(painter, bounds);
}

}  // namespace ordivo
