#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "app/model/grid_template.h"
#include "app/model/workspace_model.h"
#include "app/screens.h"

namespace ordivo {

class AppState;

// What the template menu and the mirror buttons read and do for one screen,
// without pixels. Both act on the screen's layout in the active workspace on
// the desktop it shows, and change it only through AppState.
namespace GridTools {

// The active workspace's layout for the screen's layout key; none when the
// workspace has none.
std::optional<ScreenLayout> layout(const AppState& state, const Screen& screen);

// One entry of the template menu.
struct TemplateItem {
    GridTemplate gridTemplate;
    QString title;
    QList<Rect> rects;  // what its miniature shows
};
// Every template in declaration order; none is marked as the current one.
QList<TemplateItem> templateItems();
// Lays the screen out by the template (a strip or a screen without a layout
// is left alone by AppState).
void applyTemplate(AppState& state, const Screen& screen, GridTemplate gridTemplate);

// The layout mirrored across the axis: `vertical` swaps left and right
// (x becomes 1 - (x + width)), `horizontal` top and bottom (y becomes
// 1 - (y + height)). Only the rectangles' origins change, companions
// included; sizes, ids, order and everything else stay.
ScreenLayout mirrored(ScreenLayout layout, ScreenLayout::Axis axis);
// Mirrors the screen's layout and stores it, laying the windows out again.
// A screen without a layout is left alone and nothing is saved.
void mirror(AppState& state, const Screen& screen, ScreenLayout::Axis axis);

}  // namespace GridTools

}  // namespace ordivo
