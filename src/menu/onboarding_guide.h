#pragma once

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "app/model/grid_template.h"
#include "app/screens.h"
#include "platform/defaults.h"

namespace ordivo {

class AppState;

namespace Keys {
// The first-run guide's progress: the step shown, and whether it was finished.
inline const DefaultsKey<double> onboardingStep{"onboardingStep", 0};
inline const DefaultsKey<bool> onboardingDone{"onboardingDone", false};
}  // namespace Keys

// What the first-run guide shows and what its buttons do, without pixels.
// The step lives in user defaults, so every write persists at once and a
// relaunch comes back to it. Works without a state: then nothing counts as
// granted and the buttons that need the state do nothing.
class OnboardingGuide {
  public:
    explicit OnboardingGuide(AppState* state) : state_(state) {}

    static const QStringList& stepNames();
    // The templates offered on the first grid step, in card order.
    static const QList<GridTemplate>& templates();

    // The stored step (0 when absent); `content` is the step whose content
    // shows: at most 2, and 0 for a stored step below 0.
    int step() const;
    int content() const;
    void setStep(int step);
    // "Paso <n> de 3 · <name>".
    QString caption() const;

    // The header's three progress capsules.
    struct Capsule {
        qreal width;
        bool filled;
    };
    QList<Capsule> capsules() const;

    // Footer.
    bool showsBack() const { return step() >= 1; }
    bool showsFinish() const { return step() >= 2; }
    QString nextLabel() const;
    bool nextEnabled() const;
    void back();
    void next();
    // Marks the guide done, forgets the step and closes the window.
    void finish();
    // Finishes, then turns the arranging mode on.
    void tryNow();
    // Runs when the guide asks its window to close.
    std::function<void()> onClose;

    // Permissions.
    bool accessibilityGranted() const;
    bool screenRecordingGranted() const;
    void askScreenRecording();

    // First grid.
    QString screenKey() const { return screenKey_; }
    void setScreenKey(const QString& key) { screenKey_ = key; }
    QList<Screen> screens() const;
    // The monitor picked, else the first; none without monitors.
    std::optional<Screen> target() const;
    bool showsPicker() const { return screens().size() >= 2; }
    // Width over height of the target's visible frame, at most 2.4; 1.6
    // without a target.
    double aspect() const;
    QSizeF miniatureSize() const { return QSizeF(44 * aspect(), 44); }
    bool isSelected(GridTemplate gridTemplate) const;
    void choose(GridTemplate gridTemplate);
    // The target is a strip: the cards change nothing.
    bool showsStripNote() const;

  private:
    AppState* state_;
    QString screenKey_;
};

}  // namespace ordivo
