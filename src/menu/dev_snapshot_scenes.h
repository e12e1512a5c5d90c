#pragma once

namespace ordivo {
class AppState;
}

// The scenes of the demo snapshot mode that need more than a mode or a
// panel of their own.
namespace ordivo::DevSnapshot::Scenes {

// Window "Cinta": a compact and an expanded strip bar over the same four
// sample windows.
void stageStrip(AppState& state);

// The notes, tasks and captures companions side by side on the first
// screen: the active workspace's layout there is replaced, in memory only,
// by three columns holding them, and the companion panels are refreshed.
void stageCompanions(AppState& state);

// Window "Burbuja": three question bubbles about the same sample element,
// before a question, while the answer is awaited, and answered.
void stageAsk(AppState& state);

}  // namespace ordivo::DevSnapshot::Scenes
