/*
 * Stages a demo scene and saves pictures of the application's own windows, driven by environment
 * variables. scheduleIfRequested puts up to two timers on the platform's main loop: the first
 * calls stage, which switches a mode, toggles the palette or opens a scene or window, and the
 * second calls writePictures. That one walks the windows in order, has picture render each and
 * saves the result as a PNG. The two timers share no state, so only their delays put the scene
 * before the pictures.
 */
#include "menu/dev_snapshot.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <QWindow>

#include "app/app_state.h"
#include "finding/palette_controller.h"
#include "menu/dev_snapshot_scenes.h"
#include "menu/onboarding.h"
#include "platform/platform.h"
#include "settings/settings_window.h"

namespace ordivo::DevSnapshot {

namespace {

// Both delays are seconds counted from scheduleIfRequested, so with the defaults a scene has 2.0 -
// 0.5 = 1.5 seconds to lay out and paint before it is pictured.
constexpr double kStageAfter = 0.5;
constexpr double kDefaultDelay = 2.0;
constexpr int kTitleBar = 30;
constexpr int kCorner = 10;

// Runs from a timer, so the shared state is checked at that moment and not when the timer was set.
// A mode that matches no branch changes nothing, and the pictures are still taken.
void stage(const QString& mode) {
    if (!AppState::hasShared()) return;
    AppState& state = AppState::shared();
    if (mode == QLatin1String("grid")) {
        state.setMode(AppState::Mode::grid);
    } else if (mode == QLatin1String("windows")) {
        state.setMode(AppState::Mode::windows);
    } else if (mode == QLatin1String("palette")) {
        PaletteController& palette = state.palette();
        // Toggles: a palette that is already open when the timer fires is closed, so the pictures
        // then show none.
        if (palette.isOpen()) {
            palette.close();
        } else {
            palette.open();
        }
    } else if (mode == QLatin1String("strip")) {
        Scenes::stageStrip(state);
    } else if (mode == QLatin1String("companions")) {
        Scenes::stageCompanions(state);
    } else if (mode == QLatin1String("ask")) {
        Scenes::stageAsk(state);
    } else if (mode == QLatin1String("onboarding")) {
        // toInt clears ok for an unset variable as well as for text that is no number; both start
        // at step 0.
        bool ok = false;
        const int step = qEnvironmentVariable("ORDIVO_ONBOARDING_STEP").toInt(&ok);
        Onboarding::show(ok ? step : 0);
    } else if (mode == QLatin1String("settings")) {
        SettingsWindow::show(state);
    }
}

// Our top-level widgets in the order their windows were made, which is the
// order a later picture of the same title replaces an earlier one.
QList<QWidget*> windowsInOrder() {
    QList<QWidget*> out;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        for (QWidget* widget : widgets) {
            // A widget without a native window has a null handle, which matches no entry of the
            // outer list, so it is left out.
            if (widget->windowHandle() == window) out.append(widget);
        }
    }
    return out;
}

void writePictures(const QString& folder) {
    for (QWidget* window : windowsInOrder()) {
        // The title becomes the file name, so a window without one cannot be saved under a name of
        // its own.
        if (!window->isVisible() || window->windowTitle().isEmpty()) continue;
        const QImage image = picture(*window);
        if (image.isNull()) continue;
        // The title is the file name as it is; a failed write leaves no file.
        image.save(folder + QLatin1Char('/') + window->windowTitle() + QStringLiteral(".png"),
                   "PNG");
    }
}

void drawTitleBar(QPainter& p, const QString& title, int width, const QColor& background,
                  bool closable) {
    p.fillRect(QRect(0, 0, width, kTitleBar), background);
    // The ink follows the background: lightness below 0.5 gets near-white text, anything else
    // near-black, so the title stays readable on either.
    const bool dark = background.lightnessF() < 0.5;
    const QColor ink = dark ? QColor(235, 238, 245) : QColor(40, 40, 46);
    // A hairline where the bar meets the content.
    QColor line = ink;
    line.setAlphaF(0.12f);
    p.fillRect(QRect(0, kTitleBar - 1, width, 1), line);
    QFont font = QApplication::font();
    font.setPixelSize(13);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(ink);
    p.drawText(QRect(0, 0, width, kTitleBar), Qt::AlignCenter, title);
    if (!closable) return;
    // Centres the button 19 px from the right edge and halfway down the bar: for a 480 px wide
    // window that is (461, 15). The disc's radius of 9 leaves 6 px above and below it.
    const QPointF centre(width - kTitleBar / 2.0 - 4, kTitleBar / 2.0);
    QColor disc = ink;
    disc.setAlphaF(0.14f);
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(centre, 9, 9);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
    const double r = 3.5;
    p.drawLine(centre + QPointF(-r, -r), centre + QPointF(r, r));
    p.drawLine(centre + QPointF(-r, r), centre + QPointF(r, -r));
}

}  // namespace

void scheduleIfRequested() {
    if (!qEnvironmentVariableIsSet("ORDIVO_SNAPSHOT")) return;
    const QString folder = qEnvironmentVariable("ORDIVO_SNAPSHOT");
    MainLoop& loop = Platform::current().loop();
    if (qEnvironmentVariableIsSet("ORDIVO_MODE")) {
        // The mode is copied into the callback, which runs after this function has returned; the
        // folder below is captured the same way.
        const QString mode = qEnvironmentVariable("ORDIVO_MODE");
        loop.after(kStageAfter, [mode] { stage(mode); });
    }
    bool ok = false;
    // A missing or malformed number falls back to the default delay. A valid one below kStageAfter
    // takes the pictures before the scene is staged.
    const double delay = qEnvironmentVariable("ORDIVO_SNAPSHOT_DELAY").toDouble(&ok);
    loop.after(ok ? delay : kDefaultDelay, [folder] { writePictures(folder); });
}

QImage picture(QWidget& window) {
    const QImage content = window.grab().toImage();
    if (content.isNull()) return {};
    if (window.windowFlags() & Qt::FramelessWindowHint) return content;
    const int width = content.width();
    // The bar is added on top of the content, not laid over it: a content image 560 px high gives
    // a picture 590 px high.
    QImage out(width, content.height() + kTitleBar, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the clip below keeps the corners from being
    // painted, so they must be cleared first.
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    // The window's outline with rounded top corners, as most themes draw it.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width, out.height() + kCorner), kCorner, kCorner);
    p.setClipPath(shape);
    // The top middle pixel of the content gives the bar its colour, so the two read as one
    // surface.
    const QColor background = content.pixelColor(width / 2, 0);
    // Without customised hints the window manager gives every window a close button.
    const Qt::WindowFlags flags = window.windowFlags();
    const bool closable = !(flags & Qt::CustomizeWindowHint) || (flags & Qt::WindowCloseButtonHint);
    drawTitleBar(p, window.windowTitle(), width, background, closable);
    p.drawImage(0, kTitleBar, content);
    // Ends painting before the image is handed out, so no active painter refers to it any more.
    p.end();
    return out;
}

}  // namespace ordivo::DevSnapshot
