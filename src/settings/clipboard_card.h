#pragma once

#include <QPointer>
#include <QString>
#include <QVariant>
#include <vector>

#include "platform/main_loop.h"
#include "settings/card.h"
#include "style/glass_segmented.h"

#include <QMessageBox>

class QLabel;
class QWidget;

namespace ordivo {

class AppState;
class ClipHistory;
class GlassButton;
class PlainSymbolButton;
class SettingSwitch;
enum class PasteboardAccess;

// The rules of the clipboard card, without pixels.
namespace ClipboardCardModel {

// What a double copy does on this machine now: nothing without Lumbra's
// credentials, nothing while Lumbra's own capture app runs, else the upload.
QString lumbraNote(bool configured, bool capturerRunning);
// Reading the clipboard needs no question only under always-allow.
bool pasteGranted(PasteboardAccess access);
QString permissionTitle(bool granted);
QString permissionCaption();
QString countText(qsizetype count);
// The three shake sensitivities, in the picker's order.
std::vector<GlassSegmentedModel::Option> sensitivities();
// The bundle identifier of Lumbra's own capture app.
QString lumbraCapturer();

}  // namespace ClipboardCardModel

// The clipboard card: the history switch with the paste permission, the
// clip fan with its shake sensitivity, paste on pick, the Lumbra double copy
// with what it does here, and the history's size with a confirmed clear.
class ClipboardCard : public Card {
    Q_OBJECT
  public:
    ClipboardCard(AppState& state, ClipHistory& history, QWidget* parent = nullptr);
    ~ClipboardCard() override;

    SettingSwitch* historySwitch() const { return history_; }
    QWidget* permissionRow() const { return permission_; }
    QLabel* permissionTitle() const { return permissionTitle_; }
    QLabel* permissionCaption() const { return permissionCaption_; }
    PlainSymbolButton* permissionIcon() const { return permissionIcon_; }
    GlassButton* askButton() const { return ask_; }
    SettingSwitch* deckSwitch() const { return deck_; }
    QWidget* sensitivityRow() const { return sensitivityRow_; }
    GlassSegmented* sensitivity() const { return sensitivity_; }
    SettingSwitch* pasteSwitch() const { return paste_; }
    SettingSwitch* lumbraSwitch() const { return lumbra_; }
    QLabel* countLabel() const { return count_; }
    GlassButton* clearButton() const { return clear_; }
    // The open confirmation; null while none is open.
    QMessageBox* confirmation() const { return confirm_; }
    // Whether the permission is read again every second now.
    bool watchingPermission() const { return permissionTimer_.active(); }

    void sync();

  private:
    void syncPermission();
    void askForPermission();
    void confirmClear();

    ClipHistory& clips_;
    SettingSwitch* history_;
    QWidget* permission_;
    PlainSymbolButton* permissionIcon_;
    QLabel* permissionTitle_;
    QLabel* permissionCaption_;
    GlassButton* ask_;
    SettingSwitch* deck_;
    QWidget* sensitivityRow_;
    GlassSegmented* sensitivity_;
    SettingSwitch* paste_;
    SettingSwitch* lumbra_;
    QLabel* count_;
    GlassButton* clear_;
    QPointer<QMessageBox> confirm_;
    TimerHandle permissionTimer_;
    // The permission was seen missing at least once.
    bool asked_ = false;
};

}  // namespace ordivo
