#include "app/entry/ordivo_app.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_state.h"
#include "app/entry/status_item.h"
#include "app/log.h"
#include "app/neighbours.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/ordivo_icon.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// A visible stand-in for a view another feature provides, drawn in the
// application's own glass so it reads as part of the product.
class Placeholder final : public QWidget {
  public:
    Placeholder(const QString& title, const QString& text) {
        setWindowTitle(title);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(28, 28, 28, 28);
        layout->setSpacing(14);
        layout->addStretch();
        layout->addWidget(new OrdivoIcon(44, this), 0, Qt::AlignHCenter);
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(Theme::font(13, QFont::DemiBold));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Theme::Ink::secondary());
        label->setPalette(palette);
        layout->addWidget(label);
        layout->addStretch();
        setMinimumSize(340, 220);
        Look::shared().watch(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(rect(), Theme::black(1));
        BgGlass{Shape::roundedRect(0), std::nullopt, false}.paint(painter, QRectF(rect()));
    }
};

QWidget* placeholder(const QString& title, const QString& text) {
    return new Placeholder(title, text);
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

QIcon statusIcon(const QString& symbol) {
    QIcon icon;
    for (int pixels : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(statusImage(symbol, pixels)));
    return icon;
}

}  // namespace

OrdivoApp::OrdivoApp(AppState& state, const QStringList& arguments) : state_(state) {
    menuPanel_ = makeMenuPanel(QStringLiteral("Ordivo"));
    menuPanel_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    menuPanel_->adjustSize();
    settings_ = makeSettingsView();
    makeItemMenu();
    makeStatusItem();
    updateLabel();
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

void OrdivoApp::makeItemMenu() {
    itemMenu_ = std::make_unique<QMenu>();
    connect(itemMenu_->addAction(QStringLiteral("Ajustes…")), &QAction::triggered, this,
            &OrdivoApp::showSettings);
    itemMenu_->addSeparator();
    // The ordinary quit: the loop ends and everything tied to the end runs.
    connect(itemMenu_->addAction(QStringLiteral("Salir")), &QAction::triggered, this,
            [] { QApplication::quit(); });
}

void OrdivoApp::makeStatusItem() {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setContextMenu(itemMenu_.get());
        connect(tray_.get(), &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason reason) {
                    if (reason == QSystemTrayIcon::Trigger) toggleMenuPanel();
                });
        tray_->show();
        Log::info(QStringLiteral("elemento de estado: icono en la bandeja del sistema"));
        return;
    }
    statusPanel_ = std::make_unique<StatusPanel>();
    connect(statusPanel_.get(), &StatusPanel::clicked, this, &OrdivoApp::toggleMenuPanel);
    connect(statusPanel_.get(), &StatusPanel::menuRequested, this,
            [this](const QPoint& at) { itemMenu_->popup(at); });
    Log::info(QStringLiteral(
        "elemento de estado: no hay bandeja del sistema; panel arriba a la derecha de la "
        "pantalla principal"));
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
    const QString text = labelText();
    if (statusPanel_) {
        statusPanel_->setLabel({symbol_, text});
        statusPanel_->orderFrontRegardless();
    }
    if (!tray_) return;
    tray_->setIcon(statusIcon(symbol_));
    tray_->setToolTip(text.isEmpty() ? QStringLiteral("Ordivo")
                                     : QStringLiteral("Ordivo · ") + text);
}

void OrdivoApp::showSettings() {
    settings_->show();
    settings_->raise();
}

QRect OrdivoApp::itemGeometry() const {
    if (statusPanel_) return statusPanel_->geometry();
    const QRect item = tray_ ? tray_->geometry() : QRect();
    // Some trays do not tell where their icons are: the pointer that just
    // clicked one is there.
    return item.isValid() ? item : QRect(QCursor::pos(), QSize(1, 1));
}

void OrdivoApp::toggleMenuPanel() {
    if (menuPanel_->isVisible()) {
        menuPanel_->hide();
        return;
    }
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    menuPanel_->setGeometry(menuPanelPlacement(itemGeometry(), menuPanel_->size(), areas));
    menuPanel_->show();
}

}  // namespace ordivo
