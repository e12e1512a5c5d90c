#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "finding/file_icons.h"
#include "finding/window_grid_model.h"
#include "style/tween.h"

class QLabel;
class QLineEdit;
class QScrollArea;

namespace ordivo {

class GlassButton;
class SearchRow;
class WindowCard;
class WindowCatalog;

// The searchable grid of window cards of the edge drawer and the window-grid
// companion: a search row above a scrolling grid of the catalog's windows,
// as many columns as fit at the smallest card width. Typing filters, ↑ and ↓
// move the selection in reading order, Return or a click picks a window,
// Escape tells the host.
class WindowGrid : public QWidget {
    Q_OBJECT
  public:
    struct Options {
        qreal minCardWidth = 170;  // the smallest column width
        WindowGridModel::Callbacks callbacks;
    };

    explicit WindowGrid(Options options, QWidget* parent = nullptr);
    ~WindowGrid() override;

    // Shows the catalog's windows and pictures, now and whenever it
    // publishes new ones, for as long as both live.
    void follow(WindowCatalog& catalog);
    // Shows these windows and pictures: what following a catalog does.
    void setWindows(QList<WindowIndex::Item> items, QHash<std::uint32_t, QImage> previews);

    const WindowGridModel& model() const { return model_; }
    QLineEdit* searchField() const;
    // The cards shown, in the filtered order.
    const QList<WindowCard*>& cards() const { return cards_; }
    // The line shown in place of cards, for as long as there are none.
    QLabel* emptyLabel() const { return empty_; }
    // The column count at a width, all columns at least `minCardWidth` wide.
    static int columns(qreal width, qreal minCardWidth);

  protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The filtered cards again, after the windows or the query changed;
    // `scroll` brings the selected card into sight (a new query).
    void rebuild(bool scroll);
    void layoutCards();
    // Runs `move` on the selection; a card newly selected scrolls into sight.
    void select(const std::function<void()>& move);
    // Scrolls the least that shows the selected card.
    void scrollToSelected(bool animated);
    void refreshPermission();
    WindowCard* makeCard(int index);

    WindowGridModel model_;
    qreal minCardWidth_;
    FileIcons icons_;
    SearchRow* search_;
    GlassButton* permission_;
    QScrollArea* scroll_;
    QWidget* area_;
    QLabel* empty_;
    QList<WindowCard*> cards_;
    Tween<double> scrollTween_;
    QPointer<WindowCatalog> catalog_;
};

}  // namespace ordivo
