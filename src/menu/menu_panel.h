#pragma once

#include <QWidget>
#include <functional>

class QLabel;

namespace ordivo {

class AppState;
class ArrangeButton;
class GlassButton;
class MonitorsCard;
class PermissionCard;
class Reveal;
class StatusDot;
class Updater;
class WorkspaceChips;

// The everyday control surface, the content of the menu-bar item: whether
// the Accessibility permission is granted, an available update, the
// workspaces, every monitor's layout in miniature, the way into the edit
// mode, the focus coach's row and the footer. It keeps nothing of its own:
// it shows the application state, the updater and two stored settings, and
// follows them as they change.
class MenuPanel final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int panelWidth = 360;
    static constexpr int padding = 18;
    static constexpr int sectionSpacing = 16;
    static constexpr qreal cornerRadius = 22;

    // `openSettings` shows the settings window.
    MenuPanel(AppState& state, Updater& updater, std::function<void()> openSettings,
              QWidget* parent = nullptr);
    // With the state's own updater.
    MenuPanel(AppState& state, std::function<void()> openSettings, QWidget* parent = nullptr);

    QString statusText() const;
    StatusDot* statusDot() const { return dot_; }
    Reveal* permissionReveal() const { return permission_; }
    PermissionCard* permissionCard() const;
    Reveal* updateReveal() const { return update_; }
    WorkspaceChips* chips() const { return chips_; }
    MonitorsCard* monitorsCard() const { return monitors_; }
    ArrangeButton* arrangeButton() const { return arrange_; }
    GlassButton* settingsButton() const { return settings_; }
    GlassButton* keySoundsButton() const { return keySounds_; }
    GlassButton* clipHistoryButton() const { return clipHistory_; }
    GlassButton* quitButton() const { return quit_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  Q_SIGNALS:
    // The height the panel wants changed (a card came or went).
    void preferredSizeChanged();
    // An action that leaves the panel behind: the edit mode or the settings.
    void doneWithPanel();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QWidget* makeHeader();
    QWidget* makeSection(const QString& title, QWidget* content);
    QWidget* makeFooter();
    void syncTrust(bool animated);
    void syncUpdate(bool animated);
    void syncMonitors();
    void syncToggles();

    AppState& state_;
    Updater& updater_;
    std::function<void()> openSettings_;
    StatusDot* dot_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    Reveal* permission_ = nullptr;
    Reveal* update_ = nullptr;
    WorkspaceChips* chips_ = nullptr;
    MonitorsCard* monitors_ = nullptr;
    ArrangeButton* arrange_ = nullptr;
    GlassButton* settings_ = nullptr;
    GlassButton* keySounds_ = nullptr;
    GlassButton* clipHistory_ = nullptr;
    GlassButton* quit_ = nullptr;
};

}  // namespace ordivo
