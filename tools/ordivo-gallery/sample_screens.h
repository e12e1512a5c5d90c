#pragma once

#include <QString>
#include <QStringList>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "platform/geometry.h"

namespace ordivo::gallery {

// A monitor of the gallery's sample desktops: its menu bar (or top panel)
// `menuBar` points high, on the first desktop of its own.
inline Screen sampleScreen(const QString& key, const QString& name, const Rect& frame,
                           double menuBar) {
    Screen screen;
    screen.key = key;
    screen.name = name;
    screen.display.frame = frame;
    screen.display.visibleFrame =
        Rect(frame.x(), frame.y(), frame.width(), frame.height() - menuBar);
    screen.display.localizedName = name;
    screen.space = key + QStringLiteral("-desk-1");
    return screen;
}

// A fresh slot holding `apps`.
inline Slot sampleSlot(const Rect& rect, const QStringList& apps) {
    Slot slot = Slot::fresh(rect);
    slot.apps = apps;
    return slot;
}

}  // namespace ordivo::gallery
