#pragma once

class QWidget;

// The first-run guide's window: made on the first `show` of the process and
// kept for the whole run; closing it only hides it.
namespace ordivo::Onboarding {

// Brings the guide to the front at `step` (written to "onboardingStep"). An
// open window is neither moved nor rebuilt; a new one is centred.
void show(int step);

// At launch: nothing once the guide was finished; a user already trusted who
// never started it is marked done without seeing it; anyone else gets it at
// the stored step.
void showIfNeeded(bool axTrusted);

// The guide's window; none before the first `show`.
QWidget* window();

}  // namespace ordivo::Onboarding
