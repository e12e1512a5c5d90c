#include "app/entry/status_item.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/app_state.h"
#include "app/panels/screen_space.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

// Room between the status item and the panel it opens, and between the
// status panel and the screen's edges.
constexpr int kMenuGap = 4;
constexpr int kScreenMargin = 6;

constexpr int kPanelHeight = 26;
constexpr qreal kSymbolPoints = 13;
constexpr qreal kTextPoints = 12;
constexpr int kPadding = 10;
constexpr int kSpacing = 6;

QFont textFont() {
    // The remaining time ticks every second; the system font's default
    // figures are of one width, so the panel does not twitch.
    return Theme::font(kTextPoints, QFont::DemiBold);
}

QSize panelSize(const StatusLabel& label) {
    int width = kPadding * 2 + int(Symbols::side(kSymbolPoints));
    if (!label.text.isEmpty())
        width += kSpacing + QFontMetrics(textFont()).horizontalAdvance(label.text);
    return QSize(width, kPanelHeight);
}

// The panel's face: a dark glass capsule, the symbol and the text.
class StatusView final : public QWidget {
  public:
    explicit StatusView(StatusPanel* panel) : panel_(panel) {
        setAttribute(Qt::WA_TranslucentBackground);
        setCursor(Qt::PointingHandCursor);
        Look::shared().watch(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // Dark under the glass whatever the glass setting, so the white
        // symbol reads on a light desktop too.
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::black(0.55));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        BgGlass{Shape::capsule(), std::nullopt, false}.paint(p, r, [&] {
            const StatusLabel label = panel_->label();
            const qreal side = Symbols::side(kSymbolPoints);
            const QRectF symbolBox(kPadding, (height() - side) / 2, side, side);
            Symbols::paint(p, symbolBox, label.symbol, kSymbolPoints, Theme::Ink::primary());
            if (label.text.isEmpty()) return;
            p.setFont(textFont());
            p.setPen(Theme::Ink::primary());
            p.drawText(QRectF(symbolBox.right() + kSpacing, 0, width(), height()),
                       Qt::AlignLeft | Qt::AlignVCenter, label.text);
        });
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            Q_EMIT panel_->clicked();
    }

    void contextMenuEvent(QContextMenuEvent* event) override {
        Q_EMIT panel_->menuRequested(event->globalPos());
    }

  private:
    StatusPanel* panel_;
};

// How far a point lies from a rectangle; 0 inside it.
long distanceSquared(const QPoint& point, const QRect& rect) {
    const long dx = std::max({rect.left() - point.x(), 0, point.x() - rect.right()});
    const long dy = std::max({rect.top() - point.y(), 0, point.y() - rect.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

void showWindowManagerNotice(QMenu& menu, const AppState& state) {
    // Made while there is a notice and dropped with it, so the menu holds
    // only what it shows.
    auto* line = new QAction(&menu);
    line->setEnabled(false);
    auto* separator = new QAction(&menu);
    separator->setSeparator(true);
    auto update = [&menu, &state, line, separator] {
        const QString notice = state.windowManagerNotice();
        line->setText(notice);
        if (notice.isEmpty()) {
            menu.removeAction(line);
            menu.removeAction(separator);
        } else if (!menu.actions().contains(line)) {
            QAction* first = menu.actions().value(0);
            menu.insertAction(first, line);
            menu.insertAction(first, separator);
        }
    };
    QObject::connect(&state, &AppState::windowManagerNoticeChanged, line, update);
    update();
}

QRect menuPanelPlacement(const QRect& anchor, const QSize& panel,
                         const QList<QRect>& availableAreas) {
    const QPoint centre(anchor.x() + anchor.width() / 2, anchor.y() + anchor.height() / 2);
    // A tray item lies in a bar outside every available area: the nearest
    // area is that of its screen.
    QRect area;
    long best = std::numeric_limits<long>::max();
    for (const QRect& candidate : availableAreas) {
        const long distance = distanceSquared(centre, candidate);
        if (distance < best) {
            best = distance;
            area = candidate;
        }
    }
    const bool upwards = area.isValid() && centre.y() > area.y() + area.height() / 2;
    QRect frame(
        QPoint(centre.x() - panel.width() / 2, upwards ? anchor.y() - kMenuGap - panel.height()
                                                       : anchor.y() + anchor.height() + kMenuGap),
        panel);
    if (!area.isValid()) return frame;
    // Kept inside; a panel larger than the area keeps its top left corner in it.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - panel.width())));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - panel.height())));
    return frame;
}

QRect statusPanelPlacement(const QSize& panel, const QRect& availableArea) {
    const QPoint topRight(availableArea.right() - kScreenMargin,
                          availableArea.top() + kScreenMargin);
    return QRect(QPoint(topRight.x() - panel.width() + 1, topRight.y()), panel);
}

int statusPanelReservedBottom(const QRect& frame) {
    return frame.bottom() + 1 + kScreenMargin;
}

QRect statusPanelArea(const QRect& available, std::optional<int> reservedBottom, int placedTop) {
    if (!reservedBottom || available.top() != *reservedBottom) return available;
    return available.adjusted(0, placedTop - available.top(), 0, 0);
}

StatusPanel::StatusPanel()
    : FloatingPanel(Rect(0, 0, 1, 1), QStringLiteral("Ordivo"), FloatingPanel::floatingLevel,
                    FloatingPanel::allDesktopsBehavior) {
    setContentView(new FirstMouseHostingView(new StatusView(this)));
    requestBlurBehindPanel(winId());
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &StatusPanel::place);
    place();
}

void StatusPanel::setLabel(const StatusLabel& label) {
    if (label == label_) return;
    label_ = label;
    place();
    update();
    if (contentView()) contentView()->rootView()->update();
}

void StatusPanel::place() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // A new resolution or a panel of the desktop moves the top right corner.
    connect(screen, &QScreen::availableGeometryChanged, this, &StatusPanel::place,
            Qt::UniqueConnection);
    const QRect area = statusPanelArea(screen->availableGeometry(), reservedBottom_, placedTop_);
    const QRect frame = statusPanelPlacement(panelSize(label_), area);
    setFrame(ScreenSpace::fromQt(frame));
    placedTop_ = area.top();
    reservedBottom_ = statusPanelReservedBottom(frame);
    // The window system counts in device pixels.
    const qreal dpr = screen->devicePixelRatio();
    const Reserved band{winId(), int(std::ceil(*reservedBottom_ * dpr)),
                        int(std::floor(frame.left() * dpr)),
                        int(std::ceil((frame.right() + 1) * dpr)) - 1};
    if (band != reserved_) {
        reserveTopEdgeForPanel(band.window, band.bottom, band.left, band.right);
        reserved_ = band;
    }
    // Without a compositor the see-through corners would show black: the
    // window itself takes the capsule's shape.
    QPainterPath capsule;
    capsule.addRoundedRect(QRectF(0, 0, frame.width(), frame.height()), frame.height() / 2.0,
                           frame.height() / 2.0);
    setMask(QRegion(capsule.toFillPolygon().toPolygon()));
}

QRectF paintStatusTile(QPainter& p, int pixels) {
    p.setRenderHint(QPainter::Antialiasing);
    // The tray does not say what colour its bar is: the symbol brings its own
    // dark tile, so white reads on light and dark bars alike, and the filled
    // and outline forms stay as they are on the panel.
    const QRectF tile = QRectF(0, 0, pixels, pixels).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(Theme::white(0.22), 1));
    p.setBrush(Theme::black(0.78));
    p.drawRoundedRect(tile, pixels * 0.24, pixels * 0.24);
    return tile;
}

QImage statusImage(const QString& symbol, int pixels, qreal devicePixelRatio) {
    QImage image(QSize(pixels, pixels) * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const QRectF tile = paintStatusTile(p, pixels);
    // Symbols stand 1.25 times their point size.
    Symbols::paint(p, tile, symbol, pixels * 0.74 / 1.25, Theme::Ink::primary());
    return image;
}

}  // namespace ordivo
