#pragma once

#include <QList>
#include <QString>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "settings/card.h"

class QActionGroup;
class QLabel;
class QLineEdit;
class QMenu;
class QSlider;

namespace ordivo {

class AppState;
class GlassButton;
class GlassSegmented;
class SettingSwitch;
class TwoLineLabel;
class UpdateRow;

// What the system card says, without pixels.
namespace SystemCardText {

// The caption under "La barra inferior vive en": whether a monitor is chosen.
QString dockCaption(const QString& dockScreen);

struct DockOption {
    QString key;  // empty: any monitor
    QString label;
};
// "Cualquier monitor", then each monitor left to right by its name.
QList<DockOption> dockOptions(const QList<Screen>& screens);

// The caption of the start-up switch, naming the default workspace ("tu
// espacio" when the default id names none).
QString openAppsCaption(const WorkspaceLibrary& library);

// The window-manager line: whether Ordivo can arrange windows here, and what
// to do when it cannot.
QString permissionCaption(bool able);
QString permissionBadge(bool able);

// The connect command as the card shows it, without the token.
QString commandPreview();

}  // namespace SystemCardText

// "Sistema": the application-wide switches that belong to no other card, the
// update line and whether windows can be arranged on this desktop. Every
// control stores its setting at once; the features pick it up through the
// application state's settings observer.
class SystemCard : public Card {
    Q_OBJECT
  public:
    static constexpr double copiedSeconds = 1.5;
    static constexpr double minVolume = 0.05;

    explicit SystemCard(AppState& state, QWidget* parent = nullptr);

    // Puts the connect command, token and all, on the clipboard as a
    // concealed copy, and says "Copiado" for a moment.
    void copyCommand();
    bool copied() const { return copied_; }

    // The controls, in the card's order, for tests and pictures.
    GlassButton* dockPicker() const { return dockPicker_; }
    QWidget* dockRowWidget() const { return dockRow_; }
    QMenu* dockMenu() const { return dockMenu_; }
    TwoLineLabel* dockLabel() const { return dockLabel_; }
    SettingSwitch* launchAtLogin() const { return launch_; }
    GlassButton* guideButton() const { return guide_; }
    SettingSwitch* openApps() const { return openApps_; }
    SettingSwitch* instantSpaces() const { return instant_; }
    SettingSwitch* keySounds() const { return keySounds_; }
    QWidget* keySoundRow() const { return keySoundRow_; }
    GlassSegmented* kitPicker() const { return kit_; }
    QSlider* volume() const { return volume_; }
    SettingSwitch* mcpServer() const { return mcp_; }
    QWidget* mcpRows() const { return mcpRows_; }
    GlassButton* copyButton() const { return copy_; }
    QLineEdit* blockedField() const { return blocked_; }
    SettingSwitch* pointer() const { return pointer_; }
    UpdateRow* updateRow() const { return update_; }
    TwoLineLabel* permissionLabel() const { return permission_; }
    QLabel* permissionBadge() const { return badge_; }

    // The slider's positions per unit of volume.
    static constexpr int volumeSteps = 1000;

  private:
    QWidget* dockRow();
    SettingSwitch* launchSwitch();
    // The agent server with its details, and the pointer.
    void addAgentRows();
    QWidget* guideRow();
    QWidget* keySoundControls();
    QWidget* mcpDetails();
    QWidget* permissionRow();
    void syncDock();
    void syncSettings();
    void syncPermission();
    void setCopied(bool copied);
    void preview();
    void styleVolume();

    AppState& state_;
    bool copied_ = false;
    GlassButton* dockPicker_ = nullptr;
    QWidget* dockRow_ = nullptr;
    QMenu* dockMenu_ = nullptr;
    QActionGroup* dockGroup_ = nullptr;
    TwoLineLabel* dockLabel_ = nullptr;
    SettingSwitch* launch_ = nullptr;
    GlassButton* guide_ = nullptr;
    SettingSwitch* openApps_ = nullptr;
    SettingSwitch* instant_ = nullptr;
    SettingSwitch* keySounds_ = nullptr;
    QWidget* keySoundRow_ = nullptr;
    GlassSegmented* kit_ = nullptr;
    QSlider* volume_ = nullptr;
    SettingSwitch* mcp_ = nullptr;
    QWidget* mcpRows_ = nullptr;
    GlassButton* copy_ = nullptr;
    QLineEdit* blocked_ = nullptr;
    SettingSwitch* pointer_ = nullptr;
    UpdateRow* update_ = nullptr;
    TwoLineLabel* permission_ = nullptr;
    QLabel* mark_ = nullptr;
    QLabel* badge_ = nullptr;
};

}  // namespace ordivo
