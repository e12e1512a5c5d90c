/*
 * Keeps the selected position and the search text, and works out the matching clips afresh from
 * the source each time they are asked for. The index and query setters drop a value that is
 * already stored, so a view answering a notification with the same value ends the exchange there.
 * Changing the query or the source leaves the index as it was, and readers check it against the
 * current items.
 */
#include "clipboard/clip_deck_model.h"

#include <algorithm>

namespace ordivo {

namespace {

// Spaces and tabs only: a line break the user typed is part of the search.
QString trimBlanks(const QString& text) {
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin))) ++begin;
    while (end > begin && blank(text.at(end - 1))) --end;
    return text.mid(begin, end - begin);
}

}  // namespace

ClipDeckModel::ClipDeckModel(Source source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {}

void ClipDeckModel::setIndex(int index) {
    if (index == index_) return;
    index_ = index;
    Q_EMIT indexChanged();
}

void ClipDeckModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    Q_EMIT queryChanged();
}

void ClipDeckModel::setSource(Source source) {
    source_ = std::move(source);
    Q_EMIT sourceChanged();
}

QList<Clip> ClipDeckModel::items() const {
    // An unset source gives an empty list, since calling an empty std::function throws.
    return filter(source_ ? source_() : QList<Clip>(), query_);
}

QList<Clip> ClipDeckModel::filter(const QList<Clip>& clips, const QString& query) {
    const QString wanted = trimBlanks(query);
    if (wanted.isEmpty()) return clips;
    QList<Clip> out;
    for (const Clip& clip : clips) {
        if (clip.searchable().contains(wanted, Qt::CaseInsensitive)) out.append(clip);
    }
    return out;
}

void ClipDeckModel::step(int delta) {
    const auto count = int(items().size());
    if (count == 0) return;
    const int next = index_ + delta;
    // Of 5 items, index 3 with delta 4 gives 7, cut to 4; index 0 with delta -1 gives 0.
    setIndex(next < 1 ? 0 : std::min(next, count - 1));
}

}  // namespace ordivo
