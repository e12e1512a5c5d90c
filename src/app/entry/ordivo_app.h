#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include <QWidget>

class QMenu;
class QSystemTrayIcon;

namespace ordivo {

class AppState;
class StatusPanel;

// The application's ways in: the menu-bar item whose content is the menu
// panel, the settings window, and the "Vista previa" window that shows the
// menu panel as an ordinary window when the program is started with
// "--preview". The item is a tray icon where the desktop has a tray, and
// otherwise a small panel at the top right of the main screen; either has a
// menu with "Ajustes…" and "Salir", so there is always a way in and out.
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
    // What the tray icon shows of a running block, whose label it cannot
    // carry: the minutes left, rounded up as the clock counts ("25"), and
    // the seconds in the last minute ("45s"); empty without a block.
    static QString trayFigure(std::optional<double> remaining);
    // The tray's icon: the symbol, or the figure when there is one.
    static QIcon trayIcon(const QString& symbol, const QString& figure);

    AppState& state() const { return state_; }
    // None where the desktop has no tray.
    QSystemTrayIcon* trayItem() const { return tray_.get(); }
    // The item where the desktop has no tray; none otherwise.
    StatusPanel* statusPanel() const { return statusPanel_.get(); }
    // The item's own menu: "Ajustes…" and "Salir".
    QMenu* itemMenu() const { return itemMenu_.get(); }
    // The panel that hosts the menu panel.
    QWidget* menuPanel() const { return menuPanel_; }
    // The settings window; none before it was first opened.
    QWidget* settingsWindow() const;
    // None unless asked for at launch.
    QWidget* previewWindow() const { return preview_; }
    // The symbol the label shows now.
    QString currentSymbol() const { return symbol_; }

    void showSettings();
    void toggleMenuPanel();

  private:
    void makeMenuPanel();
    void placeMenuPanel();
    void hideMenuPanel();
    void closeOnClickElsewhere();
    void makeItemMenu();
    void makeStatusItem();
    void updateLabel();
    QRect itemGeometry() const;

    AppState& state_;
    std::unique_ptr<QMenu> itemMenu_;
    std::unique_ptr<QSystemTrayIcon> tray_;
    std::unique_ptr<StatusPanel> statusPanel_;
    QPointer<QWidget> menuPanel_;
    QPointer<QWidget> preview_;
    QString symbol_;
    // The symbol and the figure the tray icon shows now.
    QString trayShown_;
    QRect menuAnchor_;
    // The monitor that closes the open menu panel on a click elsewhere.
    std::uint64_t outsideClicks_ = 0;
};

}  // namespace ordivo
