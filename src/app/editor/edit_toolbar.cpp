#include "app/editor/edit_toolbar.h"

#include "app/app_state.h"

namespace ordivo {

EditToolbar::EditToolbar(AppState& state, const QString& screenKey, SizeHandler onSize,
                         QWidget* parent)
    : QWidget(parent), state_(state), screenKey_(screenKey), onSize_(std::move(onSize)) {}

}  // namespace ordivo
