/*
 * Shows the task list with a field for new tasks, rows that can be ticked, deleted and dragged,
 * and a foot with the sync badge. The rows hold no state of the list: each edit copies the store's
 * items, changes the copy and hands it to setItems(). If the list differs, the store signals
 * itemsChanged and rebuild() replaces every row. Changes read from the file arrive by that same
 * signal, so the screen follows the store whatever the source. A click can therefore destroy the
 * row it came from, which the code that swaps rows has to allow for.
 */
#include "companions/notes/tasks_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "companions/notes/sync_badge.h"
#include "style/backgrounds.h"
#include "style/field_style.h"
#include "style/glass_button.h"
#include "style/hover_button.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kCardRadius = 10;
// Shared by the entry field and the rows, so a task keeps its text size when it moves from one to
// the other.
constexpr qreal kTextPoints = 13.5;
// The row's inset below its card: room for the shadow and the gap between rows.
constexpr int kRowGap = 4;

// A symbol that is a button: the tick and the Trash of a task row.
class SymbolButton : public HoverButton {
  public:
    using Paint = std::function<void(QPainter&, const QRectF&)>;
    SymbolButton(qreal points, Paint paint, std::function<void()> action, QWidget* parent)
        : HoverButton(std::move(action), parent), paint_(std::move(paint)) {
        // Rounded up to whole pixels so the symbol fits: a side of 16.4 gives a button of 17.
        const int side = int(std::ceil(Symbols::side(points)));
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The drawing function runs at each repaint, so colours and opacity it looks up inside are
        // current, while values it captured by copy stay as they were.
        paint_(p, QRectF(rect()));
    }

  private:
    Paint paint_;
};

// The task field: a plus symbol in the accent's glow and a plain field on a well.
class TaskEntry : public QWidget {
  public:
    explicit TaskEntry(QLineEdit* field, QWidget* parent) : QWidget(parent) {
        Look::shared().watch(this);
        setFixedHeight(34);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(10, 0, 10, 0);
        layout->setSpacing(8);
        // The plus is given no action; a task is added by Return in the field, which TasksView
        // connects.
        layout->addWidget(new SymbolButton(
            14,
            [](QPainter& p, const QRectF& r) {
                Symbols::paint(p, r, QStringLiteral("plus.circle.fill"), 14,
                               Look::shared().palette().glow);
            },
            {}, this));
        // The field is created by TasksView without a parent; from here on this widget owns it.
        field->setParent(this);
        field->setFrame(false);
        field->setPlaceholderText(QStringLiteral("Nueva tarea"));
        field->setFont(Theme::font(kTextPoints));
        applyFieldInk(field);
        layout->addWidget(field, 1);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgWell{10}.paint(p, QRectF(rect()));
    }
};

}  // namespace

// --- TaskRow ---------------------------------------------------------------

TaskRow::TaskRow(const TaskItem& item, std::function<void()> toggle, std::function<void()> remove,
                 QWidget* parent)
    : QWidget(parent),
      item_(item),
      trashOpacity_(this, 0.0, [this] { trash_->update(); }),
      tick_(new SymbolButton(
          16,
          [done = item.done](QPainter& p, const QRectF& r) {
              // The state is a copy taken when the row was built. It cannot go stale on screen,
              // because a change to the task brings a new row.
              if (!done) {
                  Symbols::paint(p, r, QStringLiteral("circle"), 16, Theme::Ink::tertiary());
                  return;
              }
              const QPainterPath path =
                  Symbols::path(r, QStringLiteral("checkmark.circle.fill"), 16);
              // The gradient is fitted to the bounds of the symbol rather than the button, so its
              // whole range shows within the tick.
              p.fillPath(path, Theme::accentGradient(path.boundingRect()));
          },
          std::move(toggle), this)),
      label_(new QLabel(item.text, this)),
      trash_(new SymbolButton(
          11,
          [this](QPainter& p, const QRectF& r) {
              // At opacity 0 the symbol is invisible but keeps its place in the layout, so the
              // text does not wrap anew when the pointer enters the row.
              p.setOpacity(trashOpacity_.value());
              Symbols::paint(p, r, QStringLiteral("trash"), 11, Theme::Ink::tertiary());
          },
          std::move(remove), this)) {
    Look::shared().watch(this);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tick_->setAccessibleName(item.done ? QStringLiteral("Desmarcar") : QStringLiteral("Marcar"));
    trash_->setAccessibleName(QStringLiteral("Borrar la tarea"));
    // While the symbol is invisible, presses pass through it to the row, so a drag can start there
    // and a task is not deleted by a button nobody sees. setHovered() lifts this.
    trash_->setAttribute(Qt::WA_TransparentForMouseEvents);

    QFont font = Theme::font(kTextPoints);
    font.setStrikeOut(item.done);
    label_->setFont(font);
    label_->setWordWrap(true);
    QPalette palette = label_->palette();
    palette.setColor(QPalette::WindowText,
                     item.done ? Theme::Ink::tertiary() : Theme::Ink::primary());
    label_->setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    // The extra bottom margin matches the strip the card leaves free, which keeps the contents
    // centred on the card. In a row 40 high the card is 36 high and the contents run from 7 to 29,
    // with both centres at 18.
    layout->setContentsMargins(10, 7, 10, 7 + kRowGap);
    layout->setSpacing(9);
    layout->addWidget(tick_, 0, Qt::AlignVCenter);
    layout->addWidget(label_, 1, Qt::AlignVCenter);
    layout->addWidget(trash_, 0, Qt::AlignVCenter);
}

void TaskRow::setHovered(bool hovered) {
    // Without this check a repeated call would start the fade again.
    if (hovered == hovered_) return;
    hovered_ = hovered;
    trash_->setAttribute(Qt::WA_TransparentForMouseEvents, !hovered);
    trashOpacity_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
    update();
}

void TaskRow::enterEvent(QEnterEvent* event) {
    setHovered(true);
    QWidget::enterEvent(event);
}

void TaskRow::leaveEvent(QEvent* event) {
    setHovered(false);
    QWidget::leaveEvent(event);
}

void TaskRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The card stops short of the bottom edge; the list's layout has no spacing, so this strip is
    // the whole gap between rows.
    BgCard{kCardRadius, std::nullopt, hovered_}.paint(p, QRectF(0, 0, width(), height() - kRowGap));
}

// --- TaskList --------------------------------------------------------------

TaskList::TaskList(std::function<void(int, int)> move, QWidget* parent)
    : QWidget(parent), move_(std::move(move)), layout_(new QVBoxLayout(this)) {
    Look::shared().watch(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // The stretch stays last and takes the spare height, which keeps a short list at the top.
    layout_->addStretch(1);
}

// Takes the rows in the order of the store's items, so a row's index here is also its task's index
// there. Dragging relies on that match.
void TaskList::setRows(const QList<TaskRow*>& rows) {
    for (TaskRow* row : rows_) {
        layout_->removeWidget(row);
        row->hide();
        // Deleted later, not now: this may be running inside the click of a button that belongs to
        // this very row.
        row->deleteLater();
    }
    rows_ = rows;
    for (int i = 0; i < rows_.size(); ++i) layout_->insertWidget(i, rows_[i]);
    // A press in progress is dropped, since its index could now mean another task.
    pressed_.reset();
    dragging_ = false;
}

int TaskList::rowAt(int y) const {
    // Tests the height alone by using each row's own centre for x. A point below the last row
    // gives -1.
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->geometry().contains(rows_[i]->geometry().center().x(), y)) return i;
    }
    return -1;
}

// Gives the place to insert at, from 0 to the number of rows, by counting the rows whose centre
// lies above y. With three rows 40 high the centres are at 19, 59 and 99, so y = 70 gives 2:
// before the third row.
int TaskList::offsetAt(int y) const {
    int offset = 0;
    for (const TaskRow* row : rows_) {
        if (y > row->geometry().center().y()) ++offset;
    }
    return offset;
}

// Presses on a row's text or card reach the list because the row does not handle them itself.
void TaskList::mousePressEvent(QMouseEvent* event) {
    const int row = rowAt(event->position().toPoint().y());
    if (event->button() != Qt::LeftButton || row < 0) return QWidget::mousePressEvent(event);
    pressed_ = row;
    pressPoint_ = event->position().toPoint();
    dragging_ = false;
}

void TaskList::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    // The distance matters only until the drag begins; after that, coming back near the starting
    // point does not end it.
    if (!dragging_ && (at - pressPoint_).manhattanLength() < QApplication::startDragDistance())
        return;
    dragging_ = true;
    offset_ = offsetAt(at.y());
    update();
}

void TaskList::mouseReleaseEvent(QMouseEvent* event) {
    // The gesture is copied and cleared before move_ runs, because the move changes the store and
    // setRows() then replaces the rows.
    const std::optional<int> from = pressed_;
    const bool dropped = dragging_;
    pressed_.reset();
    dragging_ = false;
    update();
    if (event->button() != Qt::LeftButton || !from || !dropped) return;
    const int offset = offsetAt(event->position().toPoint().y());
    // Dropped where it stands: before itself or right after itself.
    if (offset == *from || offset == *from + 1) return;
    if (move_) move_(*from, offset);
}

// offset_ can equal the number of rows; no row follows there, so the line uses the gap at the foot
// of the last one. setRows() clears dragging_, so an offset from an earlier list is not used as an
// index here.
void TaskList::paintEvent(QPaintEvent*) {
    if (!dragging_ || rows_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The line sits in the gap above the row it would go before.
    const qreal y = offset_ < rows_.size() ? rows_[offset_]->geometry().top() - kRowGap / 2.0
                                           : rows_.last()->geometry().bottom() - kRowGap / 2.0;
    p.setPen(QPen(Look::shared().palette().glow, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(6, std::max(1.0, y)), QPointF(width() - 6, std::max(1.0, y)));
}

// --- TasksView -------------------------------------------------------------

TasksView::TasksView(TasksStore& store, const QString& root, QWidget* parent)
    : QWidget(parent),
      store_(store),
      field_(new QLineEdit),
      list_(new TaskList([this](int from, int offset) { move({from}, offset); })),
      clear_(new GlassButton({false}, clearText())) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new TaskEntry(field_, this));

    layout->addWidget(makeQuietScrollArea(list_, this), 1);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 0, 0);
    badge_ = new SyncBadge(root, this);
    foot->addWidget(badge_, 0, Qt::AlignVCenter);
    foot->addStretch(1);
    clear_->setParent(this);
    foot->addWidget(clear_);
    layout->addLayout(foot);

    connect(field_, &QLineEdit::returnPressed, this, &TasksView::add);
    connect(clear_, &QPushButton::clicked, this, &TasksView::removeDone);
    connect(&store_, &TasksStore::itemsChanged, this, &TasksView::rebuild);
    connect(&store_, &TasksStore::unsavedChanged, this,
            [this] { badge_->setUnsaved(store_.unsaved()); });
    // The store has already read its file when the view is built, and its signals tell only of
    // later changes, so the badge and the rows are filled once by hand.
    badge_->setUnsaved(store_.unsaved());
    rebuild();
}

void TasksView::rebuild() {
    QList<TaskRow*> rows;
    bool anyDone = false;
    for (const TaskItem& item : store_.items()) {
        // The buttons hold the task's id rather than its index, so they still find it if the order
        // has changed.
        const QUuid id = item.id;
        rows.append(new TaskRow(
            item, [this, id] { toggle(id); }, [this, id] { remove(id); }));
        anyDone = anyDone || item.done;
    }
    list_->setRows(rows);
    clear_->setVisible(anyDone);
}

void TasksView::add() {
    const QString text = field_->text().trimmed();
    // Blank input adds nothing and leaves the field as it is.
    if (text.isEmpty()) return;
    QList<TaskItem> items = store_.items();
    items.prepend(TaskItem{QUuid::createUuid(), text, false});
    store_.setItems(items);
    // Cleared even when the write fails, since the store keeps the new task in its list as
    // unsaved.
    field_->clear();
}

void TasksView::toggle(const QUuid& id) {
    QList<TaskItem> items = store_.items();
    for (TaskItem& item : items) {
        // If the id is gone, the copy stays equal to the store's list and setItems() returns
        // without a signal or a write.
        if (item.id == id) item.done = !item.done;
    }
    store_.setItems(items);
}

void TasksView::remove(const QUuid& id) {
    QList<TaskItem> items = store_.items();
    items.removeIf([&](const TaskItem& item) { return item.id == id; });
    store_.setItems(items);
}

void TasksView::removeDone() {
    QList<TaskItem> items = store_.items();
    items.removeIf([](const TaskItem& item) { return item.done; });
    store_.setItems(items);
}

// Both the sources and the offset count positions in the list as it stands before anything is
// taken out.
void TasksView::move(const QList<int>& sources, int offset) {
    store_.setItems(movedList(store_.items(), sources, offset));
}

}  // namespace ordivo
