#include "app/entry/ordivo_app.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/app_state.h"
#include "app/entry/status_item.h"
#include "app/log.h"
#include "app/neighbours.h"
#include "app/panels/floating_panel.h"
#include "app/panels/screen_space.h"
#include "focus/focus_controller.h"
#include "focus/focus_format.h"
#include "menu/menu_panel.h"
#include "platform/input.h"
#include "platform/platform.h"
#include "settings/settings_window.h"
#include "style/glass_menu.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Where a tray does not say where its icon is, the item is the point
// clicked: a click this close to it counts as one on the item.
constexpr int kItemSlop = 12;
// The platform's key code of Escape.
constexpr int kMenuPanelEscapeKey = 53;

constexpr int kTraySizes[] = {16, 22, 24, 32, 48, 64};

// The figure on the item's dark tile, as large as it fits.
QImage figureImage(const QString& figure, int pixels) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QRectF tile = paintStatusTile(p, pixels);
    QFont font = Theme::font(10, QFont::Bold);
    font.setPixelSize(std::max(6, int(pixels * 0.62)));
    const qreal room = pixels * 0.9;
    const qreal wide = QFontMetricsF(font).horizontalAdvance(figure);
    if (wide > room) font.setPixelSize(std::max(6, int(font.pixelSize() * room / wide)));
    p.setFont(font);
    p.setPen(Theme::Ink::primary());
    p.drawText(tile, Qt::AlignCenter, figure);
    return image;
}

}  // namespace

OrdivoApp::OrdivoApp(AppState& state, const QStringList& arguments) : state_(state) {
    makeMenuPanel();
    makeItemMenu();
    makeStatusItem();
    updateLabel();
    connect(&state_, &AppState::axTrustedChanged, this, &OrdivoApp::updateLabel);
    // The label counts a running block down with the coach's tick.
    connect(&state_.focus(), &FocusController::sessionChanged, this, &OrdivoApp::updateLabel);
    connect(&state_.focus(), &FocusController::nowChanged, this, &OrdivoApp::updateLabel);

    if (wantsPreview(arguments)) {
        preview_ = new MenuPanel(state_, [this] { showSettings(); });
        preview_->setWindowTitle(QStringLiteral("Vista previa"));
        preview_->setObjectName(QStringLiteral("preview"));
        preview_->adjustSize();
        preview_->show();
    }
}

void OrdivoApp::makeMenuPanel() {
    // A floating panel, as the menu a menu-bar item opens: above other
    // windows, on every desktop, and never taking the focus from the
    // application the user works in.
    auto* host =
        new FloatingPanel(Rect(0, 0, MenuPanel::panelWidth, 1), QStringLiteral("Ordivo"),
                          FloatingPanel::floatingLevel, FloatingPanel::allDesktopsBehavior);
    auto* panel = new MenuPanel(state_, [this] { showSettings(); });
    host->setContentView(new FirstMouseHostingView(panel));
    menuPanel_ = host;
    // A card that comes or goes changes the height: the panel keeps its
    // place under (or over) the item.
    connect(panel, &MenuPanel::preferredSizeChanged, this, [this] {
        if (menuPanel_->isVisible()) placeMenuPanel();
    });
    connect(panel, &MenuPanel::doneWithPanel, this, &OrdivoApp::hideMenuPanel);
}

void OrdivoApp::hideMenuPanel() {
    if (outsideClicks_) {
        Platform::current().input().removeMonitor(outsideClicks_);
        outsideClicks_ = 0;
    }
    menuPanel_->hide();
}

void OrdivoApp::closeOnClickElsewhere() {
    if (outsideClicks_) return;
    // As a menu does: a click anywhere but on the panel or on its item
    // (which closes it itself) puts it away, and so does Escape, as it does
    // every other panel.
    const EventMask presses =
        eventMask({EventType::LeftMouseDown, EventType::RightMouseDown, EventType::KeyDown});
    outsideClicks_ =
        Platform::current().input().addGlobalMonitor(presses, [this](const InputEvent& event) {
            if (event.type == EventType::KeyDown) {
                const std::uint64_t held = ModifierFlag::shift | ModifierFlag::control |
                                           ModifierFlag::option | ModifierFlag::command;
                if (event.keyCode == kMenuPanelEscapeKey && !(event.modifierFlags & held))
                    hideMenuPanel();
                return;
            }
            const auto* host = static_cast<FloatingPanel*>(menuPanel_.data());
            const QRect item = menuAnchor_.adjusted(-kItemSlop, -kItemSlop, kItemSlop, kItemSlop);
            if (host->frame().contains(event.location) ||
                ScreenSpace::fromQt(item).contains(event.location)) {
                return;
            }
            hideMenuPanel();
        });
}

void OrdivoApp::makeItemMenu() {
    itemMenu_ = std::make_unique<GlassMenu>();
    connect(itemMenu_->addAction(QStringLiteral("Ajustes…")), &QAction::triggered, this,
            &OrdivoApp::showSettings);
    itemMenu_->addSeparator();
    // The ordinary quit: the loop ends and everything tied to the end runs.
    connect(itemMenu_->addAction(QStringLiteral("Salir")), &QAction::triggered, this,
            [] { QApplication::quit(); });
    showWindowManagerNotice(*itemMenu_, state_);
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
    if (outsideClicks_) Platform::current().input().removeMonitor(outsideClicks_);
    delete menuPanel_;
    delete preview_;
}

bool OrdivoApp::wantsPreview(const QStringList& arguments) {
    return arguments.contains(QStringLiteral("--preview"));
}

QString OrdivoApp::labelSymbol(bool axTrusted) {
    return axTrusted ? QStringLiteral("square.grid.3x2.fill") : QStringLiteral("square.grid.3x2");
}

QString OrdivoApp::trayFigure(std::optional<double> remaining) {
    if (!remaining) return QString();
    const double seconds = std::ceil(std::max(0.0, *remaining));
    if (seconds < 60) return QString::number(qint64(seconds)) + QLatin1Char('s');
    return QString::number(qint64(std::ceil(seconds / 60)));
}

QIcon OrdivoApp::trayIcon(const QString& symbol, const QString& figure) {
    QIcon icon;
    for (int pixels : kTraySizes) {
        icon.addPixmap(QPixmap::fromImage(figure.isEmpty() ? statusImage(symbol, pixels)
                                                           : figureImage(figure, pixels)));
    }
    return icon;
}

QString OrdivoApp::labelText() {
    if (!AppState::hasShared()) return QString();
    const std::optional<double> remaining = AppState::shared().focus().remaining();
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
    // A tray icon carries no text beside it: the countdown goes on the icon.
    const QString figure =
        AppState::hasShared() ? trayFigure(AppState::shared().focus().remaining()) : QString();
    // Drawn again only when it changes: the label is asked every second.
    const QString shown = symbol_ + QLatin1Char('|') + figure;
    if (shown != trayShown_) {
        trayShown_ = shown;
        tray_->setIcon(trayIcon(symbol_, figure));
    }
    tray_->setToolTip(text.isEmpty() ? QStringLiteral("Ordivo")
                                     : QStringLiteral("Ordivo · ") + text);
}

void OrdivoApp::showSettings() {
    SettingsWindow::show(state_);
}

QWidget* OrdivoApp::settingsWindow() const {
    return SettingsWindow::window();
}

QRect OrdivoApp::itemGeometry() const {
    if (statusPanel_) return statusPanel_->geometry();
    const QRect item = tray_ ? tray_->geometry() : QRect();
    // Some trays do not tell where their icons are: the pointer that just
    // clicked one is there.
    return item.isValid() ? item : QRect(QCursor::pos(), QSize(1, 1));
}

void OrdivoApp::placeMenuPanel() {
    auto* host = static_cast<FloatingPanel*>(menuPanel_.data());
    const QSize size = host->contentView()->rootView()->sizeHint();
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    host->setFrame(ScreenSpace::fromQt(menuPanelPlacement(menuAnchor_, size, areas)));
}

void OrdivoApp::toggleMenuPanel() {
    if (menuPanel_->isVisible()) {
        hideMenuPanel();
        return;
    }
    // Where the item is as it is clicked; a later change of the panel's
    // height keeps to it even when the pointer has moved on.
    menuAnchor_ = itemGeometry();
    placeMenuPanel();
    static_cast<FloatingPanel*>(menuPanel_.data())->orderFrontRegardless();
    closeOnClickElsewhere();
}

}  // namespace ordivo
