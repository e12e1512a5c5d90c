#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/window_index.h"

namespace ordivo {

// What the window grid shows and does, without pixels: the windows that
// match the query, the selected card, and what the keys and the pointer do.
// It works on plain lists, so the grid's widget feeds it from the catalog.
class WindowGridModel {
  public:
    struct Callbacks {
        // A window was chosen: by default it comes to the front.
        std::function<void(const WindowIndex::Item&)> onPick = WindowIndex::focus;
        std::function<void()> onEscape;  // by default nothing
        std::function<void()> onTyping;  // the query changed; by default nothing
    };

    WindowGridModel();
    explicit WindowGridModel(Callbacks callbacks);

    // The catalog's windows and pictures, as it publishes them. The
    // selection stays where it is, even past the end.
    void setItems(QList<WindowIndex::Item> items);
    void setPreviews(QHash<std::uint32_t, QImage> previews);
    const QList<WindowIndex::Item>& items() const { return items_; }

    const QString& query() const { return query_; }
    int selected() const { return selected_; }

    // The items whose title, application name and place hold every word of
    // the query, in the catalog's order; all of them for a blank query.
    QList<WindowIndex::Item> filtered() const;
    // The window's latest picture; none when it has none yet.
    std::optional<QImage> preview(std::uint32_t id) const;

    // A new query selects the first card, then tells `onTyping`.
    void setQuery(const QString& query);
    // The arrow keys: one card on or back in reading order, stopping at the ends.
    void moveDown();
    void moveUp();
    void escape();
    // Picks the selected card's window; nothing when no card is selected.
    void pickSelected();
    // The pointer entered a card (leaving changes nothing).
    void pointerEntered(int index);
    // A click picks the card's window.
    void clicked(int index);

    // The window whose card should be scrolled into sight: the selected
    // one, none when the selection lies past the end.
    std::optional<std::uint32_t> scrollTarget() const;
    // The line shown in place of cards: none while there are cards.
    std::optional<QString> emptyText() const;

  private:
    std::optional<WindowIndex::Item> itemAt(int index) const;
    void pick(int index);

    Callbacks callbacks_;
    QList<WindowIndex::Item> items_;
    QHash<std::uint32_t, QImage> previews_;
    QString query_;
    int selected_ = 0;
};

}  // namespace ordivo
