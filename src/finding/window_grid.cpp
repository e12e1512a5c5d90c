/*
 * Shows the windows matching a query as a scrolling grid of cards, driven by keyboard and pointer.
 * The model holds the query, the filtered list and the selection; this widget passes input to it
 * and copies the result into the cards. New data or a new query goes through rebuild, while a mere
 * selection change goes through select, which leaves the cards and their layout alone. Cards
 * belong to positions, not to windows, and are reused as the list changes.
 */
#include "finding/window_grid.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "finding/card_scroll.h"
#include "finding/search_row.h"
#include "finding/window_card.h"
#include "finding/window_catalog.h"
#include "platform/platform.h"
#include "style/glass_button.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr int spacing = 10;       // between the search row, the button and the grid
constexpr qreal cardSpacing = 8;  // between columns and between rows
constexpr int emptyTop = 24;

const SearchRow::Metrics searchMetrics{34, 10, 10, 8, QStringLiteral("magnifyingglass"), 12, 13};

}  // namespace

WindowGrid::WindowGrid(Options options, QWidget* parent)
    : QWidget(parent),
      model_(std::move(options.callbacks)),
      minCardWidth_(options.minCardWidth),
      search_(new SearchRow(searchMetrics, QStringLiteral("Busca una ventana"), this)),
      permission_(new GlassButton(
          {false}, QStringLiteral("Activar vistas previas (Grabación de pantalla)"))),
      scroll_(new QScrollArea(this)),
      area_(new QWidget),
      empty_(new QLabel(area_)),
      scrollTween_(this, 0.0, [this] {
          // The tween works in fractions and the scroll bar in whole pixels, so each step is
          // rounded to the nearest.
          scroll_->verticalScrollBar()->setValue(int(std::lround(scrollTween_.value())));
      }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(search_);
    layout->addWidget(permission_, 0, Qt::AlignHCenter);
    layout->addWidget(scroll_, 1);

    setUpCardScroll(*scroll_, area_, this);
    scroll_->verticalScrollBar()->setSingleStep(24);

    empty_->setFont(Theme::font(12));
    empty_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = empty_->palette();
    palette.setColor(QPalette::WindowText, Theme::Ink::tertiary());
    empty_->setPalette(palette);

    setFocusProxy(search_->field());
    // A new query can move the selection, so this rebuild scrolls to it, unlike one caused by new
    // windows.
    connect(search_, &SearchRow::textChanged, this, [this](const QString& text) {
        model_.setQuery(text);
        rebuild(true);
    });
    connect(search_, &SearchRow::downPressed, this,
            [this] { select([this] { model_.moveDown(); }); });
    connect(search_, &SearchRow::upPressed, this, [this] { select([this] { model_.moveUp(); }); });
    // Both may close the host and this grid with it: nothing after.
    connect(search_, &SearchRow::returnPressed, this, [this] { model_.pickSelected(); });
    connect(search_, &SearchRow::escapePressed, this, [this] { model_.escape(); });
    connect(permission_, &QPushButton::clicked, this, [this] {
        Platform::current().screenCapture().request();
        // The button goes away here only if the permission already holds. Otherwise it is checked
        // again when the grid is shown or gets new windows.
        refreshPermission();
    });
    refreshPermission();
    // Puts the empty text and the layout in a proper state before any windows arrive.
    rebuild(false);
}

WindowGrid::~WindowGrid() = default;

void WindowGrid::follow(WindowCatalog& catalog) {
    catalog_ = &catalog;
    const auto reload = [this] {
        // Either signal reloads both the list and the pictures, so the model gets the two as the
        // catalog holds them together.
        if (catalog_) setWindows(catalog_->items(), catalog_->previews());
    };
    connect(&catalog, &WindowCatalog::itemsChanged, this, reload);
    connect(&catalog, &WindowCatalog::previewsChanged, this, reload);
    reload();
}

void WindowGrid::setWindows(QList<WindowIndex::Item> items, QHash<std::uint32_t, QImage> previews) {
    model_.setItems(std::move(items));
    model_.setPreviews(std::move(previews));
    refreshPermission();
    // New windows or pictures leave the grid where the reader scrolled it.
    rebuild(false);
}

QLineEdit* WindowGrid::searchField() const {
    return search_->field();
}

int WindowGrid::columns(qreal width, qreal minCardWidth) {
    // Also keeps the divisor below from reaching zero, which a minimum of -8 would cause.
    if (minCardWidth <= 0) return 1;
    // Columns have one gap fewer than their number, so adding one gap to the width lets each
    // column count as card plus gap. With a minimum of 190, a width of 388 gives 396 / 198 = 2
    // columns and 387 gives 1. A grid narrower than one card still has one column.
    return std::max(1, int(std::floor((width + cardSpacing) / (minCardWidth + cardSpacing))));
}

// The handlers capture the position. That stays right because rebuild adds and removes cards at
// the end only; taking one from the middle would make later cards act on the wrong window.
WindowCard* WindowGrid::makeCard(int index) {
    auto* card = new WindowCard(icons_, area_);
    connect(card, &WindowCard::entered, this,
            [this, index] { select([this, index] { model_.pointerEntered(index); }); });
    // Picking may close the host and this grid with it: nothing after.
    connect(card, &WindowCard::clicked, this, [this, index] { model_.clicked(index); });
    // A child added to a parent that is already visible stays hidden until it is shown.
    card->show();
    return card;
}

void WindowGrid::rebuild(bool scroll) {
    const QList<WindowIndex::Item> shown = model_.filtered();
    // A card may be what asked for the new windows (a click that picked
    // one): it goes once its event is over.
    while (cards_.size() > shown.size()) {
        WindowCard* gone = cards_.takeLast();
        // Hidden at once, since the deletion waits for the event loop and the card would remain on
        // screen until then.
        gone->hide();
        gone->deleteLater();
    }
    while (cards_.size() < shown.size()) cards_.append(makeCard(int(cards_.size())));
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // The card setters ignore unchanged values, so going through every card repaints just
        // those that differ.
        cards_[i]->setItem(shown[i]);
        cards_[i]->setPreview(model_.preview(shown[i].id));
        cards_[i]->setSelected(i == model_.selected());
    }
    const std::optional<QString> empty = model_.emptyText();
    empty_->setText(empty.value_or(QString()));
    empty_->setVisible(empty.has_value());
    // Comes after the empty text is shown or hidden, because the layout reserves room for it
    // accordingly.
    layoutCards();
    if (scroll) scrollToSelected(true);
}

void WindowGrid::layoutCards() {
    const qreal width = scroll_->viewport()->width();
    const int count = columns(width, minCardWidth_);
    // At a width of 400 and a minimum of 190 there are 2 columns of (400 - 8) / 2 = 196. The card
    // at index 3 then lies in the second row at left = 204.
    const qreal column = (width - cardSpacing * (count - 1)) / count;
    const int cardHeight = WindowCard::heightFor(column);
    qreal bottom = 0;
    for (qsizetype i = 0; i < cards_.size(); ++i) {
        const qreal left = (i % count) * (column + cardSpacing);
        const qreal top = qreal(i / count) * (cardHeight + cardSpacing);
        cards_[i]->setGeometry(QRectF(left, top, column, cardHeight).toRect());
        bottom = top + cardHeight;
    }
    // Asks whether the label itself was hidden. isVisible would also be false while the grid is
    // not yet on screen, and the text would get no room.
    if (!empty_->isHidden()) {
        const int top = int(bottom) + emptyTop;
        empty_->setGeometry(0, top, int(width), empty_->sizeHint().height());
        // QRect's bottom is the last row of pixels inside it, one less than top plus height, hence
        // the 1 added here and in the scrolling.
        bottom = empty_->geometry().bottom() + 1;
    }
    // The scroll area takes its range from this size, so it must cover the last row and the empty
    // text.
    area_->resize(int(width), int(std::ceil(bottom)));
}

// Runs a selection move and updates the cards only if it had an effect, so entering the card
// already selected does not scroll. Picks bypass this, since they may destroy the grid and the
// code after the move still uses it.
void WindowGrid::select(const std::function<void()>& move) {
    const int before = model_.selected();
    move();
    if (model_.selected() == before) return;
    for (qsizetype i = 0; i < cards_.size(); ++i) cards_[i]->setSelected(i == model_.selected());
    scrollToSelected(true);
}

void WindowGrid::scrollToSelected(bool animated) {
    // Before the grid is laid out its height means nothing: showing it
    // scrolls then.
    if (!isVisible() || !model_.scrollTarget()) return;
    // Relies on the cards matching the model's filtered list, so after the model's contents
    // change, rebuild has to run before this.
    const QRect card = cards_[model_.selected()]->geometry();
    QScrollBar* bar = scroll_->verticalScrollBar();
    const int now = bar->value(), view = scroll_->viewport()->height();
    // Scrolls by the least that brings the whole card into view. With the bar at 100 and a view of
    // 300, a card covering 350 to 449 ends at 450, past 400, so the bar goes to 150. A card fully
    // in view leaves it where it is.
    int wanted = now;
    if (card.top() < now) {
        wanted = card.top();
    } else if (card.bottom() + 1 > now + view) {
        wanted = card.bottom() + 1 - view;
    }
    // The bar cannot go past its range, so the glide should not aim there either.
    wanted = std::clamp(wanted, 0, bar->maximum());
    // The wheel may have moved the grid since the last glide.
    scrollTween_.jumpTo(now);
    if (animated) {
        scrollTween_.animateTo(wanted, Theme::Motion::snappy());
    } else {
        scrollTween_.jumpTo(wanted);
        bar->setValue(wanted);
    }
}

void WindowGrid::refreshPermission() {
    permission_->setVisible(!Platform::current().screenCapture().preflight());
}

void WindowGrid::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The permission may have changed while the grid was hidden.
    refreshPermission();
    search_->field()->setFocus();
}

bool WindowGrid::eventFilter(QObject* watched, QEvent* event) {
    // The column count depends on the viewport's width, so a resize lays the cards out again. The
    // scroll jumps instead of gliding, which keeps the selected card in view while the size is
    // changing.
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
        layoutCards();
        scrollToSelected(false);
    }
    // The event is only observed: the viewport still handles its own resize unless the base filter
    // says otherwise.
    return QWidget::eventFilter(watched, event);
}

}  // namespace ordivo
