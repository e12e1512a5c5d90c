/*
 * Stages the real grid editor over a painted desktop. Sample applications are installed in the
 * simulated platform, a workspace is made from them, and a screen-sized widget gives both to an
 * application state of its own. The desktop is painted from that state's layout into an image, and
 * the editor's canvas is laid over it. A scene is then played by setting the state or by sending
 * mouse events to the canvas, and running animations are moved to their end. That order matters,
 * since each step reads what the one before has set.
 */
#include "editor_views.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <memory>

#include "app/app_state.h"
#include "app/editor/divider_handle.h"
#include "app/editor/grid_canvas.h"
#include "platform/sim/sim_platform.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

// The sample screen: a laptop display with a 25-point menu bar.
constexpr QSize kScreen(1440, 900);
// In points. It is taken off the height of the visible frame and added to the top of the canvas,
// so both must use this value.
constexpr int kMenuBar = 25;

// The strings are UTF-8 literals and need fromUtf8, as some names have accents. The two colours
// are the ends of the icon's gradient.
struct SampleApp {
    const char* bundle;
    const char* name;
    const char* symbol;
    QColor top, bottom;
};

// The sample workspace picks applications by their position here, so a new entry belongs at the
// end; one put in the middle would change what the slots hold.
const SampleApp kApps[] = {
    {"com.example.editor", "Editor", "square.and.pencil", QColor(64, 140, 255),
     QColor(40, 70, 200)},
    {"com.example.browser", "Navegador", "safari", QColor(70, 210, 230), QColor(20, 120, 190)},
    {"com.example.terminal", "Terminal", "apple.terminal.fill", QColor(70, 74, 86),
     QColor(24, 26, 32)},
    {"com.example.mail", "Correo", "tray.and.arrow.down", QColor(90, 180, 255),
     QColor(30, 110, 230)},
    {"com.example.music", "Música", "speaker.wave.3.fill", QColor(255, 110, 140),
     QColor(220, 40, 90)},
    {"com.example.photos", "Fotos", "photo", QColor(255, 200, 90), QColor(240, 120, 40)},
    {"com.example.calendar", "Calendario", "calendar.badge.plus", QColor(255, 255, 255),
     QColor(225, 228, 235)},
    {"com.example.chat", "Mensajes", "text.bubble", QColor(110, 230, 120), QColor(30, 170, 70)},
};

// An application icon as a desktop shows one: a rounded square with a
// gradient, a soft inner light and the application's symbol.
QIcon sampleIcon(const SampleApp& app) {
    QIcon icon;
    // Each size is drawn on its own, so the icon has a sharp picture at hand for small and large
    // uses.
    for (int side : {32, 64, 128}) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A margin of 6 % on each side. At 64 pixels that is 3.84, which leaves a box 56.32 wide
        // with a corner radius of about 13.
        const QRectF box =
            QRectF(0, 0, side, side).adjusted(side * 0.06, side * 0.06, -side * 0.06, -side * 0.06);
        const QPainterPath shape = continuousRoundedRect(box, box.width() * 0.23);
        QLinearGradient fill(box.topLeft(), box.bottomLeft());
        fill.setColorAt(0, app.top);
        fill.setColorAt(1, app.bottom);
        p.fillPath(shape, fill);
        QLinearGradient light(box.topLeft(), box.bottomLeft());
        light.setColorAt(0, Theme::white(0.28));
        light.setColorAt(0.5, Theme::white(0));
        p.fillPath(shape, light);
        strokePath(p, shape, Theme::white(0.18), side / 64.0);
        // White on a pale icon would vanish, so a top colour lighter than 200 gets a red symbol.
        // Of the table only the calendar, at 255, passes; the editor's blue comes to about 159.
        const bool light_ = app.top.lightness() > 200;
        Symbols::paint(p, box, QString::fromUtf8(app.symbol), side * 0.42,
                       light_ ? QColor(230, 60, 60) : Theme::white(0.95));
        // The painter has to let go of the image before it is turned into a pixmap.
        p.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

// Does nothing on a platform other than the simulated one. A bundle that already has a location is
// skipped, so repeated calls add no duplicates and leave earlier entries alone.
void installSampleApps() {
    auto* sim = dynamic_cast<sim::SimPlatform*>(&Platform::current());
    if (!sim) return;
    for (const SampleApp& app : kApps) {
        if (sim->desktop().locationOf(QString::fromUtf8(app.bundle))) continue;
        sim::InstalledApp installed;
        installed.app.bundleIdentifier = QString::fromUtf8(app.bundle);
        installed.app.name = QString::fromUtf8(app.name);
        installed.app.bundleLocation = sampleAppLocation(installed.app.name);
        installed.icon = sampleIcon(app);
        sim->desktop().install(installed);
    }
}

// Only puts the name into a path; it does not look whether anything is there.
QString sampleAppLocation(const QString& name) {
    return QStringLiteral("/Aplicaciones/%1.app").arg(name);
}

namespace {

// The index is not checked: it must lie within the table, from 0 to 7.
QString bundle(int i) {
    return QString::fromUtf8(kApps[i].bundle);
}

// A 2 x 2 layout: an editor with a browser, a terminal, a column of chat,
// mail and more, and a notes companion.
Workspace sampleWorkspace(const QString& layoutKey) {
    // The key ties the layout to a screen, so it must be the layout key of the screen the state is
    // given later.
    Workspace workspace = Workspace::fresh();
    ScreenLayout layout;
    layout.screenKey = layoutKey;
    // Fractions of the screen's area, not points: each slot takes half the width and half the
    // height.
    const Rect rects[] = {Rect(0, 0, 0.5, 0.5), Rect(0.5, 0, 0.5, 0.5), Rect(0, 0.5, 0.5, 0.5),
                          Rect(0.5, 0.5, 0.5, 0.5)};
    // One list for each rectangle, in the same order. The second has nine entries out of a table
    // of eight, with mail at both ends; the last is empty and left for the companion.
    const QStringList apps[] = {{bundle(0), bundle(1)},
                                {bundle(3), bundle(7), bundle(6), bundle(4), bundle(5), bundle(1),
                                 bundle(0), bundle(2), bundle(3)},
                                {bundle(2)},
                                {}};
    for (int i = 0; i < 4; ++i) {
        Slot slot = Slot::fresh(rects[i]);
        slot.apps = apps[i];
        layout.slots.append(slot);
    }
    // The companion is placed by the slot's id, so the slots must be in the layout first. The
    // workspace then takes a copy of the layout, which has to be complete by that point.
    layout.fill(layout.slots[3].id, Companion::notes);
    workspace.screens = {layout};
    return workspace;
}

// A screen with the windows of its slots and the grid editor's canvas over
// its visible frame, as the grid panel lies over the desktop.
class ScreenSample : public QWidget {
  public:
    ScreenSample(AppState::Mode mode, const QString& scene) : state_(std::make_unique<AppState>()) {
        installSampleApps();
        setFixedSize(kScreen);
        Screen screen;
        screen.key = QStringLiteral("GALERIA");
        screen.name = QStringLiteral("Pantalla integrada");
        screen.display.frame = Rect(0, 0, kScreen.width(), kScreen.height());
        // This frame counts y upwards, so starting at 0 with a height of 875 leaves out the menu
        // bar at the top. The canvas below uses Qt's downward y and starts at 25 for the same
        // area.
        screen.display.visibleFrame = Rect(0, 0, kScreen.width(), kScreen.height() - kMenuBar);
        screen.display.localizedName = screen.name;
        WorkspaceLibrary library;
        library.items = {sampleWorkspace(screen.layoutKey())};
        library.activeID = library.defaultID = library.items.constFirst().id;
        // The mode first: with no screens listed yet the overlay makes no panels.
        state_->setMode(mode);
        state_->setLibrary(library);
        state_->setScreens({screen});
        // Needed before the desktop is painted, which looks up the layout by this screen and
        // converts the slots with it.
        screen_ = screen;
        // Drawn once: the windows' soft shadows take long enough to starve the
        // animations of the gallery's short settling time.
        desktop_ = QImage(kScreen * 2, QImage::Format_ARGB32_Premultiplied);
        // The image has 2880 x 1800 pixels, but with this ratio it is painted and drawn in the
        // widget's 1440 x 900 points.
        desktop_.setDevicePixelRatio(2);
        QPainter painter(&desktop_);
        painter.setRenderHint(QPainter::Antialiasing);
        paintDesktop(painter);
        painter.end();
        canvas_ = new GridCanvas(*state_, screen.key, this);
        canvas_->setGeometry(0, kMenuBar, kScreen.width(), kScreen.height() - kMenuBar);
        // The looks are taken at their end: a picture must not depend on how
        // fast this machine paints.
        play(scene);
        // The search goes through the whole tree below this widget, so animations owned by the
        // canvas's parts are found too. It comes after the scene, which is what may set them
        // going.
        for (QVariantAnimation* animation : findChildren<QVariantAnimation*>()) {
            animation->setCurrentTime(animation->totalDuration());
        }
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QPointF(0, 0), desktop_); }

  private:
    // The layout is used without a test, so this may be called only once the library and the
    // screens are set. Indices count from 0, in the order the workspace added the slots.
    QUuid slot(int i) const { return state_->layout(screen_.key)->slots.at(i).id; }
    QPointF centre(int i) const { return canvas_->tile(slot(i))->targetRect().center(); }

    // The point is in the coordinates of the receiving widget. A move names no button of its own
    // and reports held ones in the last argument, as Qt does for real moves. The event is handled
    // before sendEvent returns, so it can live on the stack and the next step sees its effect.
    void send(QWidget* to, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, to->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(to, &event);
    }

    // Runs one scene up to the moment to be pictured; an unknown name changes nothing.
    void play(const QString& scene) {
        if (scene == QLatin1String("grid")) {
            state_->setSelectedSlots({slot(0)});
            send(canvas_, QEvent::MouseMove, centre(2), Qt::NoButton);
        } else if (scene == QLatin1String("grid-moving")) {
            // Slot 2's tile carried over slot 3.
            const QPointF from = centre(1);
            // Both points are taken before the press, while the tiles are still at rest. The goal
            // is a little off the tile's centre, so the carried tile does not cover it evenly.
            const QPointF to = centre(2) + QPointF(60, -40);
            send(canvas_, QEvent::MouseButtonPress, from, Qt::LeftButton);
            // A short first step starts the drag, then one jump reaches the goal. No release
            // follows, so the tile is still being carried in the picture.
            send(canvas_, QEvent::MouseMove, from + QPointF(12, 12), Qt::LeftButton);
            send(canvas_, QEvent::MouseMove, to, Qt::LeftButton);
        } else if (scene == QLatin1String("grid-divider")) {
            state_->setSelectedSlots({slot(0), slot(2)});
            // A layout without handles just shows the selection.
            if (!canvas_->handles().isEmpty()) {
                DividerHandle* handle = canvas_->handles().constFirst();
                const QPointF at = QRectF(handle->rect()).center();
                // No real pointer enters the handle here, so the event is made by hand and sent to
                // it directly.
                QEnterEvent enter(at, handle->mapToGlobal(at), handle->mapToGlobal(at));
                QCoreApplication::sendEvent(handle, &enter);
            }
        } else if (scene == QLatin1String("windows")) {
            state_->setSelectedSlots({slot(0)});
            state_->setDropTarget(slot(2));
        }
    }

    // The menu bar and each slot's front window, where the engine puts it.
    void paintDesktop(QPainter& p) {
        // The widget's size must be fixed by now, because the whole painting is laid out from it.
        const QRectF all(rect());
        QLinearGradient sky(all.topLeft(), all.bottomRight());
        sky.setColorAt(0, QColor(36, 58, 110));
        sky.setColorAt(0.5, QColor(88, 52, 120));
        sky.setColorAt(1, QColor(30, 26, 60));
        p.fillRect(all, sky);
        // The glow is centred at 1123, 180 and fades to nothing 720 points away.
        QRadialGradient sun(QPointF(all.width() * 0.78, all.height() * 0.2), all.width() * 0.5);
        sun.setColorAt(0, QColor(255, 170, 120, 110));
        sun.setColorAt(1, Qt::transparent);
        p.fillRect(all, sun);
        p.fillRect(QRectF(0, 0, all.width(), kMenuBar), QColor(20, 22, 30, 170));
        p.setPen(Theme::Ink::primary());
        p.setFont(Theme::font(13, QFont::DemiBold));
        p.drawText(QRectF(16, 0, 300, kMenuBar), Qt::AlignVCenter, QStringLiteral("Editor"));

        const std::optional<ScreenLayout> layout = state_->layout(screen_.key);
        // Without a layout the desktop is just sky and menu bar.
        if (!layout) return;
        for (const Slot& s : layout->slots) {
            // A slot with no applications, such as the one left for the notes, shows bare desktop.
            // Of several applications only the first is painted.
            if (s.apps.isEmpty()) continue;
            const Rect r = screen_.appKitFrame(s.rect, state_->gap());
            // The frame counts y from the bottom and the painter from the top, so the upper edge
            // is the screen's height less maxY. A frame that reaches up to 875 starts at 900 - 875
            // = 25, right under the menu bar.
            const QRectF window(r.minX(), kScreen.height() - r.maxY(), r.width(), r.height());
            paintWindow(p, window, s.apps.constFirst());
        }
    }

    void paintWindow(QPainter& p, const QRectF& w, const QString& app) {
        const QPainterPath shape = continuousRoundedRect(w, 12);
        // Painted before the clip is set, as the shadow lies outside the window's shape and would
        // be cut away.
        paintShadow(p, shape, Theme::black(0.45), 24, QPointF(0, 10));
        p.fillPath(shape, QColor(236, 238, 243));
        // The saved state is put back at the end; otherwise this window's clip would also cut the
        // next one.
        p.save();
        p.setClipPath(shape);
        p.fillRect(QRectF(w.left(), w.top(), w.width(), 30), QColor(214, 218, 226));
        const QColor lights[] = {QColor(255, 95, 87), QColor(255, 189, 46), QColor(40, 200, 64)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(lights[i]);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(w.left() + 16 + i * 20, w.top() + 15), 6, 6);
        }
        p.setPen(QColor(70, 74, 84));
        p.setFont(Theme::font(12, QFont::DemiBold));
        // An application that is not in the table leaves the title bar without a name.
        for (const SampleApp& a : kApps) {
            if (QString::fromUtf8(a.bundle) == app) {
                p.drawText(QRectF(w.left(), w.top(), w.width(), 30), Qt::AlignCenter,
                           QString::fromUtf8(a.name));
            }
        }
        // Lines of content.
        for (int line = 0; line < 14; ++line) {
            const qreal y = w.top() + 52 + line * 24;
            // A low window gets fewer lines: they stop before coming within 20 points of its lower
            // edge.
            if (y > w.bottom() - 20) break;
            const qreal length = (0.35 + 0.5 * ((line * 37) % 11) / 10.0) * (w.width() - 48);
            p.fillRect(QRectF(w.left() + 24, y, length, 8), QColor(190, 196, 208));
        }
        p.restore();
    }

    std::unique_ptr<AppState> state_;
    Screen screen_;
    GridCanvas* canvas_ = nullptr;
    // Painted once in the constructor, so later changes to the state show in the canvas but not in
    // the windows behind it.
    QImage desktop_;
};

}  // namespace

std::vector<View> editorViews() {
    return {
        {QStringLiteral("grid-editor"),
         QStringLiteral("The grid editor over a 2 x 2 layout: grid mode with a selected and a "
                        "hovered tile, a tile carried onto another, a lit divider, and windows "
                        "mode with a drop target"),
         {QStringLiteral("grid"), QStringLiteral("grid-moving"), QStringLiteral("grid-divider"),
          QStringLiteral("windows")},
         [](const QString& state) -> QWidget* {
             // Only the "windows" scene starts in windows mode; the others need the grid's tiles
             // and handles. The same name then goes on as the scene to play.
             const AppState::Mode mode =
                 state == QLatin1String("windows") ? AppState::Mode::windows : AppState::Mode::grid;
             return new ScreenSample(mode, state);
         }},
    };
}

}  // namespace ordivo::gallery
