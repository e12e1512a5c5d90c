#pragma once

class QWidget;

// The first-run guide's window: made on the first `show` of the process and
// kept for the whole run; closing it only hides it.
namespace ordivo::Onboarding {

// Brings the guide to the front at `step` (written to "onboardingStep"). An
// open window is neither moved nor rebuilt; a new one is centred.
void show(int step);

// At launch: nothing once the guide was finished, else the guide at the
// stored step. Being trusted at launch says nothing about having seen it: a
// window manager grants it without asking the user, so a new user is trusted
// from the start and still gets the guide.
void showIfNeeded();

// The guide's window; none before the first `show`.
QWidget* window();

}  // namespace ordivo::Onboarding
