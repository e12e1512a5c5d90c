#include "finding/window_catalog.h"

namespace ordivo {

WindowCatalog::WindowCatalog(AppState& state) : state_(state) {}
WindowCatalog::~WindowCatalog() = default;

// TODO(subsystem 5): list the windows off the main thread, then call `then`.
void WindowCatalog::refresh(ListHandler then) {
    (void)then;
}

// TODO(subsystem 5): the picture watches and their timer.
void WindowCatalog::watch(const QString& key, double every) {
    (void)key, (void)every;
}

void WindowCatalog::stopWatching(const QString& key) {
    (void)key;
}

QList<WindowIndex::Item> WindowCatalog::frontToBack() const {
    return items_;
}

}  // namespace ordivo
