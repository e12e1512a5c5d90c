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

// Window "Franjas": the notes, tasks and captures companion panels side by
// side; no workspace or layout changes.
void stageCompanions(AppState& state);

// Window "Burbuja": three question bubbles about the same sample element,
// before a question, while the answer is awaited, and answered.
void stageAsk(AppState& state);

}  // namespace ordivo::DevSnapshot::Scenes
