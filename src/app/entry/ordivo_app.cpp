#include "app/entry/ordivo_app.h"

#include <QLabel>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

#include "app/app_state.h"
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
