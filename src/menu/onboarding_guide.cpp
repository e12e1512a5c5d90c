/*
 * Answers what the guide's view shows by reading the stored step and the application state anew on
 * each call, and turns button presses into writes to them. The step is not cached here: moving
 * back or forward writes it to the user defaults, and the caption and capsules read it from there.
 * The grid queries first resolve the target monitor, then look up its layout in the active
 * workspace.
 */
#include "menu/onboarding_guide.h"

#include <algorithm>

#include "app/app_state.h"
#include "platform/platform.h"

namespace ordivo {

namespace {
Defaults& defaults() {
    return Platform::current().defaults();
}
}  // namespace

const QStringList& OnboardingGuide::stepNames() {
    static const QStringList names = {QStringLiteral("Permisos"), QStringLiteral("Tu primer grid"),
                                      QStringLiteral("Dos atajos")};
    return names;
}

const QList<GridTemplate>& OnboardingGuide::templates() {
    static const QList<GridTemplate> list = {GridTemplate::twoColumns,   GridTemplate::twoThirds,
                                             GridTemplate::threeColumns, GridTemplate::grid2x2,
                                             GridTemplate::mainPlusTwo,  GridTemplate::centerFocus};
    return list;
}

int OnboardingGuide::step() const {
    return static_cast<int>(defaults().get(Keys::onboardingStep));
}

int OnboardingGuide::content() const {
    // The stored value is not clamped when written, so this keeps it a valid index into
    // `stepNames`.
    return std::clamp(step(), 0, 2);
}

void OnboardingGuide::setStep(int step) {
    defaults().set(Keys::onboardingStep, double(step));
}

QString OnboardingGuide::caption() const {
    // Steps count from 0, so step 1 reads "Paso 2 de 3 · Tu primer grid".
    return QStringLiteral("Paso %1 de 3 · %2").arg(step() + 1).arg(stepNames()[content()]);
}

QList<OnboardingGuide::Capsule> OnboardingGuide::capsules() const {
    QList<Capsule> out;
    // At step 1 the widths are 14, 28 and 14, and the first two are filled.
    for (int i = 0; i < 3; ++i) out.append({i == step() ? 28.0 : 14.0, i <= step()});
    return out;
}

QString OnboardingGuide::nextLabel() const {
    return step() == 0 && !accessibilityGranted() ? QStringLiteral("Falta un gestor de ventanas")
                                                  : QStringLiteral("Siguiente");
}

bool OnboardingGuide::nextEnabled() const {
    return step() != 0 || accessibilityGranted();
}

void OnboardingGuide::back() {
    if (showsBack()) setStep(step() - 1);
}

void OnboardingGuide::next() {
    // The conditions are checked here as well as in the footer, so a direct call cannot leave step
    // 0 without a window manager or go past the last step.
    if (!showsFinish() && nextEnabled()) setStep(step() + 1);
}

void OnboardingGuide::finish() {
    defaults().set(Keys::onboardingDone, true);
    defaults().remove(Keys::onboardingStep.key());
    // Runs last, once both values are written.
    if (onClose) onClose();
}

void OnboardingGuide::tryNow() {
    finish();
    if (state_) state_->setMode(AppState::Mode::windows);
}

bool OnboardingGuide::accessibilityGranted() const {
    return state_ && state_->axTrusted();
}

bool OnboardingGuide::screenRecordingGranted() const {
    return state_ && Platform::current().screenCapture().preflight();
}

void OnboardingGuide::askScreenRecording() {
    if (state_) Platform::current().screenCapture().request();
}

QList<Screen> OnboardingGuide::screens() const {
    return state_ ? state_->screens() : QList<Screen>{};
}

std::optional<Screen> OnboardingGuide::target() const {
    const QList<Screen> all = screens();
    // An empty key, or that of a monitor no longer present, matches nothing and falls through to
    // the first monitor.
    for (const Screen& s : all) {
        if (s.key == screenKey_) return s;
    }
    if (all.isEmpty()) return std::nullopt;
    return all.first();
}

double OnboardingGuide::aspect() const {
    const std::optional<Screen> screen = target();
    if (!screen) return 1.6;
    const Rect frame = screen->visibleFrame();
    // A height of 1 or less counts as 1, which avoids a division by zero. A frame of 1920 by 1080
    // gives about 1.78; 5120 by 1440 would give 3.56 and is cut to 2.4.
    const double height = frame.height() > 1 ? frame.height() : 1;
    return std::min(frame.width() / height, 2.4);
}

bool OnboardingGuide::isSelected(GridTemplate gridTemplate) const {
    const std::optional<Screen> screen = target();
    if (!state_ || !screen) return false;
    const std::optional<ScreenLayout> layout =
        state_->activeWorkspace().layout(screen->layoutKey());
    // A monitor without a layout in the workspace has no selected card.
    return layout && layout->template_ == gridTemplate.rawValue();
}

void OnboardingGuide::choose(GridTemplate gridTemplate) {
    const std::optional<Screen> screen = target();
    if (state_ && screen) state_->applyTemplate(gridTemplate, *screen);
}

bool OnboardingGuide::showsStripNote() const {
    const std::optional<Screen> screen = target();
    if (!state_ || !screen) return false;
    const std::optional<ScreenLayout> layout =
        state_->activeWorkspace().layout(screen->layoutKey());
    return layout && layout->isStrip();
}

}  // namespace ordivo
