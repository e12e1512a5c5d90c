/*
 * Lets the grid editor read a screen's layout, list the templates, and change the layout by
 * template or mirroring. Every change goes out through AppState; the mirrored layout is computed
 * here on a copy before it is handed over.
 */
#include "app/editor/grid_tools.h"

#include "app/app_state.h"

namespace ordivo::GridTools {

std::optional<ScreenLayout> layout(const AppState& state, const Screen& screen) {
    return state.activeWorkspace().layout(screen.layoutKey());
}

QList<TemplateItem> templateItems() {
    QList<TemplateItem> items;
    for (const GridTemplate& t : GridTemplate::allCases())
        items.append(TemplateItem{t, t.label(), t.rects()});
    return items;
}

void applyTemplate(AppState& state, const Screen& screen, GridTemplate gridTemplate) {
    state.applyTemplate(gridTemplate, screen);
}

ScreenLayout mirrored(ScreenLayout layout, ScreenLayout::Axis axis) {
    // Works on the by-value parameter, so the caller's layout is untouched.
    for (Slot& s : layout.slots) {
        // The origin is measured from the opposite edge: with x 0.1 and width 0.3, the new x is 1
        // - 0.4 = 0.6.
        const Rect r = s.rect;
        s.rect = axis == ScreenLayout::Axis::vertical
                     ? Rect(1 - (r.x() + r.width()), r.y(), r.width(), r.height())
                     : Rect(r.x(), 1 - (r.y() + r.height()), r.width(), r.height());
    }
    return layout;
}

void mirror(AppState& state, const Screen& screen, ScreenLayout::Axis axis) {
    const std::optional<ScreenLayout> current = layout(state, screen);
    if (!current) return;
    // The tiles showing the layout glide to their new places on their own.
    state.setLayout(mirrored(*current, axis), true);
}

}  // namespace ordivo::GridTools
