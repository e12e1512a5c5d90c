#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "clipboard/clip.h"
#include "clipboard/clip_actions.h"

namespace ordivo {

// What a card of the clip fan asks for: one of the clip's actions, or
// saving the clip to Lumbra.
struct CardAction {
    // None: save to Lumbra.
    std::optional<ClipAction> action;

    static CardAction clip(const ClipAction& action) { return {action}; }
    static CardAction lumbra() { return {}; }
    bool isLumbra() const { return !action; }
    bool operator==(const CardAction&) const = default;
};

// The state the clip fan's views read and change: the selected position and
// the search text over the clips the source offers, newest first. Main thread.
class ClipDeckModel final : public QObject {
    Q_OBJECT
  public:
    using Source = std::function<QList<Clip>()>;

    explicit ClipDeckModel(Source source = {}, QObject* parent = nullptr);

    int index() const { return index_; }
    // Notifies only when the value changes.
    void setIndex(int index);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    // Where the clips come from; `sourceChanged` tells the views to read
    // them again.
    void setSource(Source source);

    // The source's clips whose searchable text holds the query (trimmed of
    // spaces and tabs, not of line breaks), ignoring case; all of them when
    // the query is blank. Read again on every call.
    QList<Clip> items() const;
    static QList<Clip> filter(const QList<Clip>& clips, const QString& query);
    // Moves the selection by `delta`, kept within the items; never wraps.
    void step(int delta);

  Q_SIGNALS:
    void indexChanged();
    void queryChanged();
    void sourceChanged();

  private:
    Source source_;
    int index_ = 0;
    QString query_;
};

}  // namespace ordivo
