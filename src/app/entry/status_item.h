#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <optional>

#include "app/panels/floating_panel.h"

class QMenu;

class QPainter;

namespace ordivo {

class AppState;

// Keeps a disabled line on top of the item's menu, with a separator under
// it, for as long as AppState has a window-manager notice to give.
void showWindowManagerNotice(QMenu& menu, const AppState& state);

// Where the menu panel opens for a status item at `anchor`, all in Qt's
// global coordinates (y down). The panel goes on the screen whose available
// area lies nearest the anchor, centred under the item, or above it when the
// item sits in the lower half of that screen (a bottom panel), and is kept
// wholly inside that available area.
QRect menuPanelPlacement(const QRect& anchor, const QSize& panel,
                         const QList<QRect>& availableAreas);

// The frame of the status panel at the right end of the top edge of an
// available area (Qt coordinates).
QRect statusPanelPlacement(const QSize& panel, const QRect& availableArea);
// The bottom of the band along the screen's top edge that the panel at
// `frame` reserves for itself, so that other windows keep clear of it.
int statusPanelReservedBottom(const QRect& frame);
// The area the status panel places itself in: the screen's available area,
// where the band the panel reserves does not count. Where the area starts
// right under that band (`reservedBottom`), the band is the panel's own and
// the area starts where it did when the panel was placed (`placedTop`);
// otherwise something else moved it and it is taken as it is.
QRect statusPanelArea(const QRect& available, std::optional<int> reservedBottom, int placedTop);

// What the status item shows: the symbol and, beside it, an optional text.
struct StatusLabel {
    QString symbol;
    QString text;
    bool operator==(const StatusLabel&) const = default;
};

// The status item as a small panel that stays above other windows at the top
// right of the main screen, for desktops without a system tray. A left click
// asks for the menu panel, a right click for the item's menu. It is a dock of
// the desktop that reserves its band of the top edge: window managers keep
// other windows' title buttons out from under it, and the work area the
// window engine lays slots out in ends below it.
class StatusPanel final : public FloatingPanel {
    Q_OBJECT
  public:
    StatusPanel();

    void setLabel(const StatusLabel& label);
    StatusLabel label() const { return label_; }
    // Back to the top right of the main screen, e.g. after the screens changed.
    void place();

  Q_SIGNALS:
    void clicked();
    void menuRequested(const QPoint& globalPos);

  private:
    StatusLabel label_;
    std::optional<int> reservedBottom_;
    int placedTop_ = 0;
    // What the window system was last told of the reserved band, in device
    // pixels, with the window it was told for: a placement that changes none
    // of it writes nothing.
    struct Reserved {
        quintptr window = 0;
        int bottom = 0, left = 0, right = 0;
        bool operator==(const Reserved&) const = default;
    };
    std::optional<Reserved> reserved_;
};

// The tray icon: the status symbol in white on a small dark tile, legible on
// light and dark bars alike.
QImage statusImage(const QString& symbol, int pixels, qreal devicePixelRatio = 1);
// Paints the item's dark tile on a square of `pixels` and returns the tile's
// rectangle, for what goes on it.
QRectF paintStatusTile(QPainter& p, int pixels);

}  // namespace ordivo
