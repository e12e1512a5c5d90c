#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/window_index.h"
#include "finding/window_shots.h"
#include "platform/main_loop.h"
#include "platform/notifications.h"

namespace ordivo {

class AppState;

// The one shared list of the other applications' windows, with pictures of
// the front-most ones while some view watches. Every window finder reads it
// instead of listing windows itself. Main thread; the list and the pictures
// are made off it. An application switch or a desktop change lists again
// when the last list is more than 2 s old.
class WindowCatalog : public QObject {
    Q_OBJECT
  public:
    using ListHandler = std::function<void(const QList<WindowIndex::Item>&)>;

    explicit WindowCatalog(AppState& state);
    ~WindowCatalog() override;

    // The last list, in the order the window index gave it.
    const QList<WindowIndex::Item>& items() const { return items_; }
    // The latest picture of each listed window, by window number, as many
    // as `previewBudget` bytes hold: the pictures of the windows furthest
    // back go first.
    const QHash<std::uint32_t, QImage>& previews() const { return previews_; }
    static constexpr qsizetype previewBudget = qsizetype(32) << 20;

    // Lists the windows again off the main thread; `then` gets the new list.
    // Calls during a running pass are served by it, in the order given.
    void refresh(ListHandler then = nullptr);
    // Starts or changes the named picture watch and takes pictures at once;
    // the same key and interval again changes nothing. One timer serves
    // every watch at the smallest interval; each tick pictures the 24
    // front-most windows (listing again first when the list is more than
    // 3 s old).
    void watch(const QString& key, double every);
    // Ends the named watch; the last one stops the timer. Pictures stay
    // until their windows leave the list.
    void stopWatching(const QString& key);
    // The interval the named watch asked for; none when it does not run.
    std::optional<double> watching(const QString& key) const {
        const auto found = watchers_.constFind(key);
        return found == watchers_.cend() ? std::nullopt : std::optional<double>(*found);
    }
    // `items` in the window server's present stacking order, front first,
    // without listing the windows again.
    QList<WindowIndex::Item> frontToBack() const;

  Q_SIGNALS:
    void itemsChanged();
    void previewsChanged();

  private:
    // The end of a list pass, back on the main thread.
    void listed(const QList<WindowIndex::Item>& items);
    void restartTimer();
    void tick();
    // The pictures of the front-most windows, `order` being the window
    // server's numbers front to back.
    void captureFront(const QList<std::uint32_t>& order);
    // Takes new pictures in, `order` being the stacking order they were
    // taken in, front first.
    void merge(const WindowShots::Shots& shots, const QList<std::uint32_t>& order);
    // Drops the pictures of the windows furthest back in `order` until the
    // rest fit the budget.
    static void keepWithinBudget(QHash<std::uint32_t, QImage>& previews,
                                 const QList<std::uint32_t>& order);
    // The last list pass started more than `seconds` ago.
    bool listOlderThan(double seconds) const;

    AppState& state_;
    QList<WindowIndex::Item> items_;
    QHash<std::uint32_t, QImage> previews_;
    // Watch key to the interval it asked for, in seconds.
    QHash<QString, double> watchers_;
    // Runs while anybody watches, at the smallest interval asked for.
    TimerHandle timer_;
    bool refreshing_ = false;
    QList<ListHandler> waiting_;
    bool capturing_ = false;
    // Main-loop seconds at the start of the last list pass.
    double lastList_;
    QList<NotificationCenter::Token> observers_;
};

}  // namespace ordivo
