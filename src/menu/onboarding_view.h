#pragma once

#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QWidget>
#include <optional>

#include "menu/onboarding_guide.h"

class QLabel;
class QTimer;
class QVBoxLayout;

namespace ordivo {

class AppState;
class OnboardingCapsules;

// The first-run guide: a header with the icon and the progress, the content
// of the step, and the footer's buttons. It follows the stored step, the
// trust flag, the monitors and the workspace, and on the permissions step
// looks at the screen-recording permission again every second.
class OnboardingView : public QWidget {
    Q_OBJECT
  public:
    static constexpr QSize kSize{520, 530};

    explicit OnboardingView(AppState* state, QWidget* parent = nullptr);

    OnboardingGuide& guide() { return guide_; }
    // The button Return presses: "Siguiente" or "Probar Ctrl+Alt+G ahora".
    QPushButton* defaultButton() const { return defaultButton_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Rebuilds the step and the footer on the next turn, once however many
    // changes arrive (a click may be what changed them).
    void scheduleRebuild();
    void rebuild();
    QWidget* buildContent();
    QWidget* buildFooter();
    QWidget* permissions();
    QWidget* firstGrid();
    QWidget* shortcuts();
    void tick();

    OnboardingGuide guide_;
    OnboardingCapsules* capsules_;
    QLabel* caption_;
    QVBoxLayout* body_;
    QWidget* content_ = nullptr;
    QWidget* footer_ = nullptr;
    QPointer<QPushButton> defaultButton_;
    QTimer* permissionTimer_;
    bool rebuildQueued_ = false;
    std::optional<std::pair<bool, bool>> shownGrants_;
};

}  // namespace ordivo
