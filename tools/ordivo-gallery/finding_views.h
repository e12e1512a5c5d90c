#pragma once

#include <QHash>
#include <QImage>
#include <QList>
#include <cstdint>
#include <vector>

#include "engine/window_index.h"
#include "views.h"

namespace ordivo::gallery {

// The window finders: the palette with sample commands, windows and
// applications, and the window grid with six cards.
std::vector<View> findingViews();

// Six sample windows of the installed sample applications, and pictures of
// the first three, as the window catalog would give them.
QList<WindowIndex::Item> sampleWindows();
QHash<std::uint32_t, QImage> sampleWindowPictures();

}  // namespace ordivo::gallery
