#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>

class QSystemTrayIcon;
#include <QWidget>

namespace ordivo {

class AppState;

// The application's ways in: the menu-bar item (a tray icon where the
// desktop has a tray) whose content is the menu panel, the settings window,
// and the "Vista previa" window that shows the menu panel as an ordinary
// window when the program is started with "--preview".
class OrdivoApp final : public QObject {
    Q_OBJECT
  public:
    OrdivoApp(AppState& state, const QStringList& arguments);
    ~OrdivoApp() override;

    // Whether the arguments hold exactly "--preview".
    static bool wantsPreview(const QStringList& arguments);
    // The menu-bar image: the filled grid once the permission is granted.
    static QString labelSymbol(bool axTrusted);
    // The text beside the image: the focus block's remaining time, or empty.
    static QString labelText();

    AppState& state() const { return state_; }
    // None where the desktop has no tray.
    QSystemTrayIcon* trayItem() const { return tray_.get(); }
    QWidget* menuPanel() const { return menuPanel_; }
    QWidget* settingsWindow() const { return settings_; }
    // None unless asked for at launch.
    QWidget* previewWindow() const { return preview_; }
    // The symbol the label shows now.
    QString currentSymbol() const { return symbol_; }

    void showSettings();
    void toggleMenuPanel();

  private:
    void updateLabel();

    AppState& state_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    QPointer<QWidget> menuPanel_;
    QPointer<QWidget> settings_;
    QPointer<QWidget> preview_;
    QString symbol_;
};

}  // namespace ordivo
