/*
 * Keeps the windows, their pictures, the query and the selected index, and works out what to show
 * from them on demand. The matches are not stored: each question about a card filters again, so an
 * index is read against the current items and query. Return and a click end in the same private
 * path, which looks the index up before calling out.
 */
#include "finding/window_grid_model.h"

#include <algorithm>

#include "finding/palette_search.h"

namespace ordivo {

WindowGridModel::WindowGridModel() : WindowGridModel(Callbacks()) {}

WindowGridModel::WindowGridModel(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

void WindowGridModel::setItems(QList<WindowIndex::Item> items) {
    items_ = std::move(items);
}

void WindowGridModel::setPreviews(QHash<std::uint32_t, QImage> previews) {
    previews_ = std::move(previews);
}

QList<WindowIndex::Item> WindowGridModel::filtered() const {
    const QStringList words = PaletteSearch::words(query_);
    if (words.isEmpty()) return items_;
    QList<WindowIndex::Item> result;
    for (const WindowIndex::Item& item : items_) {
        if (PaletteSearch::matches(words, {item.title, item.appName, item.place})) {
            result.append(item);
        }
    }
    return result;
}

std::optional<QImage> WindowGridModel::preview(std::uint32_t id) const {
    auto found = previews_.constFind(id);
    if (found == previews_.constEnd()) return std::nullopt;
    return *found;
}

void WindowGridModel::setQuery(const QString& query) {
    // Setting the same text again neither moves the selection nor calls onTyping.
    if (query == query_) return;
    query_ = query;
    selected_ = 0;
    if (callbacks_.onTyping) callbacks_.onTyping();
}

void WindowGridModel::moveDown() {
    // With 5 matches the index stops at 4; with none the inner max keeps it at 0. A selection left
    // past the end comes back here: 7 with 3 matches becomes 2.
    selected_ = std::min(selected_ + 1, std::max(int(filtered().size()) - 1, 0));
}

void WindowGridModel::moveUp() {
    selected_ = std::max(selected_ - 1, 0);
}

void WindowGridModel::escape() {
    if (callbacks_.onEscape) callbacks_.onEscape();
}

std::optional<WindowIndex::Item> WindowGridModel::itemAt(int index) const {
    const QList<WindowIndex::Item> shown = filtered();
    if (index < 0 || index >= shown.size()) return std::nullopt;
    return shown[index];
}

void WindowGridModel::pick(int index) {
    const std::optional<WindowIndex::Item> item = itemAt(index);
    // Picking may close the host and this model with it: the callback is
    // kept out of it first.
    const auto onPick = callbacks_.onPick;
    if (item && onPick) onPick(*item);
}

void WindowGridModel::pickSelected() {
    pick(selected_);
}

void WindowGridModel::pointerEntered(int index) {
    // An index outside the current matches leaves the selection as it was.
    if (index >= 0 && index < filtered().size()) selected_ = index;
}

void WindowGridModel::clicked(int index) {
    pick(index);
}

std::optional<std::uint32_t> WindowGridModel::scrollTarget() const {
    const std::optional<WindowIndex::Item> item = itemAt(selected_);
    if (!item) return std::nullopt;
    return item->id;
}

std::optional<QString> WindowGridModel::emptyText() const {
    if (!filtered().isEmpty()) return std::nullopt;
    // Without items the text is the searching one, whatever the query holds.
    if (items_.isEmpty()) return QStringLiteral("Buscando ventanas…");
    return QStringLiteral("Nada con «%1»").arg(query_);
}

}  // namespace ordivo
