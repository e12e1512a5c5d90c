#include "app/entry/ordivo_app.h"

#include <QLabel>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_state.h"
#include "app/neighbours.h"
#include "style/symbols.h"

namespace ordivo {

namespace {

// A visible stand-in for a view another feature provides.
QWidget* placeholder(const QString& title, const QString& text) {
    auto* window = new QWidget();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setWindowTitle(title);
    auto* layout = new QVBoxLayout(window);
    auto* label = new QLabel(text, window);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    window->resize(320, 200);
    return window;
}

// TODO(subsystem 4): the menu panel, with the application state in its
// environment and its stored "keySounds" and "clipHistory" settings.
QWidget* makeMenuPanel(const QString& title) {
    return placeholder(title, QStringLiteral("Panel del menú (pendiente)"));
}

// TODO(subsystem 13): the settings view.
QWidget* makeSettingsView() {
    return placeholder(QStringLiteral("Ajustes"), QStringLiteral("Ajustes (pendiente)"));
}

}  // namespace

OrdivoApp::OrdivoApp(AppState& state, const QStringList& arguments) : state_(state) {
    menuPanel_ = makeMenuPanel(QStringLiteral("Ordivo"));
    menuPanel_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    settings_ = makeSettingsView();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) toggleMenuPanel();
                });
    }
    updateLabel();
    if (tray_) tray_->show();
    connect(&state_, &AppState::axTrustedChanged, this, &OrdivoApp::updateLabel);
    // TODO(subsystem 10): recompute the label when the focus coach's block
    // or its remaining time changes.

    if (wantsPreview(arguments)) {
        preview_ = makeMenuPanel(QStringLiteral("Vista previa"));
        preview_->setObjectName(QStringLiteral("preview"));
        preview_->adjustSize();
        preview_->show();
    }
}

OrdivoApp::~OrdivoApp() {
    delete menuPanel_;
    delete settings_;
    delete preview_;
}

bool OrdivoApp::wantsPreview(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--preview"));
}

QString OrdivoApp::labelSymbol(bool axTrusted) {
    return axTrusted ? QStringLiteral("square.grid.3x2.fill") : QStringLiteral("square.grid.3x2");
}

QString OrdivoApp::labelText() {
    const std::optional<double> remaining = FocusController::shared().remaining();
    return remaining ? FocusFormat::clock(*remaining) : QString();
}

void OrdivoApp::updateLabel() {
    symbol_ = labelSymbol(state_.axTrusted());
    if (!tray_) return;
    tray_->setIcon(Symbols::icon(symbol_));
    const QString text = labelText();
    tray_->setToolTip(text.isEmpty() ? QStringLiteral("Ordivo")
                                     : QStringLiteral("Ordivo · ") + text);
}

void OrdivoApp::showSettings() {
    settings_->show();
    settings_->raise();
}

void OrdivoApp::toggleMenuPanel() {
    if (menuPanel_->isVisible()) {
        menuPanel_->hide();
        return;
    }
    if (tray_) {
        const QRect item = tray_->geometry();
        if (item.isValid())
            menuPanel_->move(item.center().x() - menuPanel_->width() / 2, item.bottom());
    }
    menuPanel_->show();
}

}  // namespace ordivo
