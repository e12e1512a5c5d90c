#pragma once

#include <QString>

namespace ordivo {
class FloatingPanel;
}

namespace ordivo::gallery {

// A floating panel hosting a bar made of the shared controls on glass, in the
// way the editing toolbar composes them.
FloatingPanel* makePanelSample(const QString& state);

}  // namespace ordivo::gallery
