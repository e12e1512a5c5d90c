#pragma once

#include <QList>
#include <QUuid>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <optional>

#include "companions/notes/tasks_store.h"
#include "style/tween.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace ordivo {

class GlassButton;
class HoverButton;
class SyncBadge;

// One task: a tick button, the text (struck through once done) and, under
// the pointer, a Trash button; on a card that lights up under the pointer.
class TaskRow : public QWidget {
    Q_OBJECT
  public:
    TaskRow(const TaskItem& item, std::function<void()> toggle, std::function<void()> remove,
            QWidget* parent = nullptr);

    const TaskItem& item() const { return item_; }
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    HoverButton* tickButton() const { return tick_; }
    HoverButton* trashButton() const { return trash_; }
    // How far the Trash button has faded in, 0..1.
    const Tween<double>& trashOpacity() const { return trashOpacity_; }
    QLabel* label() const { return label_; }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    TaskItem item_;
    bool hovered_ = false;
    Tween<double> trashOpacity_;
    HoverButton* tick_;
    QLabel* label_;
    HoverButton* trash_;
};

// The rows of the task list, which can be dragged to a new place: a press on
// a row and a move past the drag distance start it, a line shows where the
// row would go, and the release moves it there.
class TaskList : public QWidget {
    Q_OBJECT
  public:
    explicit TaskList(std::function<void(int from, int offset)> move, QWidget* parent = nullptr);

    void setRows(const QList<TaskRow*>& rows);
    const QList<TaskRow*>& rows() const { return rows_; }
    // The insertion offset (0..rows) for a point at height `y`.
    int offsetAt(int y) const;
    // Where a drag would drop now, while one is under way.
    std::optional<int> dropOffset() const {
        return dragging_ ? std::optional(offset_) : std::nullopt;
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int rowAt(int y) const;

    std::function<void(int, int)> move_;
    QVBoxLayout* layout_;
    QList<TaskRow*> rows_;
    std::optional<int> pressed_;
    QPoint pressPoint_;
    bool dragging_ = false;
    int offset_ = 0;
};

// The tasks companion: a field that adds a task at the top, the list, and at
// the foot where the tasks are kept and a button that clears the done ones.
class TasksView : public QWidget {
    Q_OBJECT
  public:
    static QString clearText() { return QStringLiteral("Quitar las hechas"); }

    TasksView(TasksStore& store, const QString& root, QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    TaskList* list() const { return list_; }
    GlassButton* clearButton() const { return clear_; }
    SyncBadge* badge() const { return badge_; }

    // Adds the field's text, trimmed, as a new task at the top and empties
    // the field; a blank field adds nothing and keeps what it holds.
    void add();
    void toggle(const QUuid& id);
    void remove(const QUuid& id);
    void removeDone();
    // Moves the tasks at `sources` before the task at `offset`, counted as
    // the list stood before the move.
    void move(const QList<int>& sources, int offset);

  private:
    void rebuild();

    TasksStore& store_;
    QLineEdit* field_;
    TaskList* list_;
    GlassButton* clear_;
    SyncBadge* badge_ = nullptr;
};

// The order after moving the elements at `sources` before position `offset`
// of the list as it stood before.
template <typename T>
QList<T> movedList(const QList<T>& list, QList<int> sources, int offset) {
    std::sort(sources.begin(), sources.end());
    QList<T> moving, rest;
    int before = 0;
    for (int i = 0; i < list.size(); ++i) {
        if (sources.contains(i)) {
            moving.append(list[i]);
            if (i < offset) ++before;
        } else {
            rest.append(list[i]);
        }
    }
    const int at = std::clamp(offset - before, 0, int(rest.size()));
    for (int i = 0; i < moving.size(); ++i) rest.insert(at + i, moving[i]);
    return rest;
}

}  // namespace ordivo
