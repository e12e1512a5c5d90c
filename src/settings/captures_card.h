#pragma once

#include <QString>

#include "settings/card.h"

class QHBoxLayout;
class QLabel;
class QWidget;

namespace ordivo {

class AppState;
class Captures;
class GlassButton;
class SettingSwitch;

// The rules of the captures card, without pixels.
namespace CapturesCardModel {

// The path with a leading home folder written as "~": only where the home
// folder is the whole path or ends at a "/" of it.
QString abbreviatedHome(const QString& path, const QString& home);
// The help text of the takeover switch while the folder comes from the
// environment and the switch is disabled.
QString environmentFolderHelp();
QString desktopButton(int count);
QString pendalmarButton(int count);

}  // namespace CapturesCardModel

// The captures card: the screenshot takeover, name suggestions, the folder
// with its "Abrir" button, and the imports from the Desktop and Pendalmar.
// It follows the takeover and the folder's file list.
class CapturesCard : public Card {
    Q_OBJECT
  public:
    CapturesCard(AppState& state, Captures& captures, QWidget* parent = nullptr);

    SettingSwitch* takeover() const { return takeover_; }
    SettingSwitch* suggestNames() const { return suggest_; }
    QLabel* folderLabel() const { return folder_; }
    GlassButton* openButton() const { return open_; }
    QWidget* importRow() const { return importRow_; }
    GlassButton* desktopButton() const { return desktop_; }
    GlassButton* pendalmarButton() const { return pendalmar_; }

    // Reads the service and the settings again.
    void sync();

  private:
    Captures& captures_;
    SettingSwitch* takeover_;
    SettingSwitch* suggest_;
    QLabel* folder_;
    GlassButton* open_;
    QWidget* importRow_;
    GlassButton* desktop_;
    GlassButton* pendalmar_;
};

}  // namespace ordivo
