/*
 * Shows a switcher's windows as cards in a fixed number of columns inside a scroll area, led by
 * two signals of the model. A changed list replaces all the cards, gives them their pictures and
 * lays them out; a changed selection only moves the mark and scrolls. The pictures are kept in the
 * view, so that cards built later get them too. A resize of the viewport that reaches the event
 * filter lays the cards out again.
 */
#include "finding/window_switcher_view.h"

#include <QEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "finding/card_scroll.h"
#include "finding/switcher_controller.h"
#include "finding/window_card.h"
#include "finding/window_catalog.h"
#include "style/backgrounds.h"
#include "style/look.h"

namespace ordivo {

// The column count is held at 1 or more because the layout divides by it. The model is kept by
// reference and has to outlive the view.
WindowSwitcherView::WindowSwitcherView(SwitcherModel& model, WindowCatalog* catalog, int columns,
                                       std::function<void(int)> pick, QWidget* parent)
    : QWidget(parent),
      model_(model),
      catalog_(catalog),
      columns_(std::max(columns, 1)),
      pick_(std::move(pick)),
      scroll_(new QScrollArea(this)),
      area_(new QWidget) {
    Look::shared().watch(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->addWidget(scroll_);
    setUpCardScroll(*scroll_, area_, this);

    connect(&model_, &SwitcherModel::listChanged, this, &WindowSwitcherView::rebuild);
    connect(&model_, &SwitcherModel::selectedChanged, this, &WindowSwitcherView::selectionMoved);
    if (catalog_) {
        // The pictures follow the catalog's while the panel is up.
        connect(catalog_, &WindowCatalog::previewsChanged, this,
                [this] { setPreviews(catalog_->previews()); });
        // The signal tells only of later changes, so the pictures already there are taken here,
        // before the first rebuild puts them on the cards.
        previews_ = catalog_->previews();
    }
    rebuild();
}

WindowSwitcherView::~WindowSwitcherView() = default;

void WindowSwitcherView::setPreviews(QHash<std::uint32_t, QImage> previews) {
    previews_ = std::move(previews);
    const QList<WindowIndex::Item>& list = model_.list();
    // Cards and list items are paired by position, and the loop ends with the shorter of the two.
    // A window without a picture has its card's picture cleared.
    for (qsizetype i = 0; i < cards_.size() && i < list.size(); ++i) {
        const auto found = previews_.constFind(list[i].id);
        cards_[i]->setPreview(found == previews_.cend() ? std::nullopt
                                                        : std::optional<QImage>(*found));
    }
}

int WindowSwitcherView::cardWidth(qreal column) {
    // Starts from the column's width rounded down and narrows by a pixel at a time until the
    // card's height fits a row or the width is 1.
    int width = int(std::floor(column));
    while (width > 1 && WindowCard::heightFor(width) > rowHeight) --width;
    return width;
}

void WindowSwitcherView::rebuild() {
    // The member is emptied before the cards are deleted, so that it holds no dangling pointers
    // meanwhile.
    qDeleteAll(std::exchange(cards_, {}));
    const QList<WindowIndex::Item>& list = model_.list();
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto* card = new WindowCard(icons_, area_);
        card->setItem(list[i]);
        // The handler keeps the card's position, which stays right because a rebuild replaces
        // every card.
        const int index = int(i);
        // Picking closes the panel and this view with it: nothing after.
        connect(card, &WindowCard::clicked, this, [this, index] {
            if (pick_) pick_(index);
        });
        card->show();
        cards_.append(card);
    }
    setPreviews(previews_);
    for (qsizetype i = 0; i < cards_.size(); ++i) cards_[i]->setSelected(i == model_.selected());
    layoutCards();
}

void WindowSwitcherView::layoutCards() {
    const qreal width = scroll_->viewport()->width();
    // A viewport 900 wide with 4 columns gives (900 - 8 * 3) / 4 = 219 for each.
    const qreal column = std::max<qreal>(1, (width - spacing * (columns_ - 1)) / columns_);
    const int cardW = cardWidth(column);
    const int cardH = std::min(WindowCard::heightFor(cardW), rowHeight);
    // Rounded up: 7 cards in 3 columns make (7 + 2) / 3 = 3 rows.
    const int rows = int((cards_.size() + columns_ - 1) / columns_);
    const qreal rowsHeight = rows * cardH + std::max(0, rows - 1) * spacing;
    const qreal gridWidth = columns_ * column + (columns_ - 1) * spacing;
    const qreal left = (width - gridWidth) / 2;  // in the middle across
    // The rows in sight stand in the middle, so that none peeks in below them.
    const int shown = std::min(rows, SwitcherController::maxVisibleRows);
    const qreal shownHeight = shown * cardH + std::max(0, shown - 1) * spacing;
    // Held at 0 in a low viewport: a negative top would put the first row where scrolling cannot
    // reach.
    const qreal top = std::max<qreal>(0, (scroll_->viewport()->height() - shownHeight) / 2);
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        // A card narrower than its column stands in the middle of it: 201 in a column of 219
        // leaves 9 on either side.
        const qreal x = left + (i % columns_) * (column + spacing) + (column - cardW) / 2;
        const qreal y = top + qreal(i / columns_) * (cardH + spacing);
        cards_[i]->setGeometry(QRectF(x, y, cardW, cardH).toRect());
    }
    // The space above the rows is repeated below them. With 2 rows of 170 in a viewport 550 high,
    // top is 101 and 202 + 348 is again 550, so nothing scrolls.
    area_->resize(int(width), int(std::ceil(top * 2 + rowsHeight)));
    selectionMoved();
}

void WindowSwitcherView::selectionMoved() {
    const int selected = model_.selected();
    for (qsizetype i = 0; i < cards_.size(); ++i) cards_[i]->setSelected(i == selected);
    // Without a card at that index no card is marked and the scroll position stays.
    if (selected < 0 || selected >= cards_.size()) return;
    scroll_->ensureWidgetVisible(cards_[selected], 0, 0);
}

bool WindowSwitcherView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) layoutCards();
    return QWidget::eventFilter(watched, event);
}

void WindowSwitcherView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glass fills the panel: its shadow would only darken the corners.
    BgGlass{Shape::roundedRect(glassRadius), Look::shared().palette().accent, false}.paint(
        p, QRectF(rect()));
}

}  // namespace ordivo
