#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "engine/window_index.h"

namespace ordivo {

class AppState;

// The one shared list of the other applications' windows, with pictures of
// the front-most ones while some view watches. Every window finder reads it
// instead of listing windows itself. Main thread.
class WindowCatalog : public QObject {
    Q_OBJECT
  public:
    using ListHandler = std::function<void(const QList<WindowIndex::Item>&)>;

    explicit WindowCatalog(AppState& state);
    ~WindowCatalog() override;

    // The last list, in the order the window index gave it.
    const QList<WindowIndex::Item>& items() const { return items_; }
    // The latest picture of each listed window, by window number.
    const QHash<std::uint32_t, QImage>& previews() const { return previews_; }

    // Lists the windows again off the main thread; `then` gets the new list.
    // Calls during a running pass are served by it, in the order given.
    void refresh(ListHandler then = nullptr);
    // Starts or changes the named picture watch.
    void watch(const QString& key, double every);
    // Ends the named watch.
    void stopWatching(const QString& key);
    // `items` in the present stacking order, front first.
    QList<WindowIndex::Item> frontToBack() const;

  Q_SIGNALS:
    void itemsChanged();
    void previewsChanged();

  private:
    [[maybe_unused]] AppState& state_;
    QList<WindowIndex::Item> items_;
    QHash<std::uint32_t, QImage> previews_;
};

}  // namespace ordivo
