#pragma once

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

#include "app/model/workspace_model.h"
#include "app/screens.h"
#include "settings/card.h"
#include "style/mini_grid.h"
#include "style/tween.h"

class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace ordivo {

class AppState;
class AppIconRow;
class GlassButton;
class MirrorButtons;
class TemplateMenu;

// What the monitors card shows and what its buttons do, without pixels.
namespace MonitorsCardModel {

// One monitor's row: the layout the active workspace keeps for it on the
// desktop it shows now (its layout key), or an empty grid when it keeps none.
struct Row {
    Screen screen;
    std::vector<MiniGrid::Slot> slots;
    bool strip = false;
    // "<W> × <H> · cinta" or "<W> × <H> · <n> casillas".
    QString caption;
    // Every slot's applications, slot after slot, repeats kept.
    QStringList bundles;
    // The miniature's frame: 70 high, as wide as the visible frame's shape.
    QSizeF miniature;
};

inline constexpr qreal miniatureHeight = 70;
inline constexpr qreal miniatureColumn = 170;
inline constexpr qreal hoverScale = 1.03;

Row row(const Workspace& active, const Screen& screen);
QList<Row> rows(const Workspace& active, const QList<Screen>& screens);
// W and H are the full frame's, each with its fraction dropped.
QString caption(const Rect& frame, bool strip, qsizetype slotCount);
// A visible height of 1 point or less counts as 1.
QSizeF miniatureSize(const Rect& visibleFrame);
// The strip button: its help, and whether it is drawn prominent.
QString stripHelp(bool strip);

// "Diseñar en pantalla": enabled once the window manager trusts us; shows
// the grid editor on every monitor.
bool designEnabled(bool axTrusted);
void design(AppState& state);
// The strip button: the opposite of what the row showed when it was drawn.
void flipStrip(AppState& state, const Screen& screen, bool shownStrip);

}  // namespace MonitorsCardModel

// One monitor: its miniature (which grows a little under the pointer), its
// name and caption, the icons of its slots' applications, and its template,
// mirror and strip buttons.
class MonitorRow final : public QWidget {
    Q_OBJECT
  public:
    MonitorRow(AppState& state, const MonitorsCardModel::Row& row, QWidget* parent = nullptr);

    void setRow(const MonitorsCardModel::Row& row);
    const MonitorsCardModel::Row& row() const { return row_; }

    MiniGrid* miniature() const { return grid_; }
    QLabel* nameLabel() const { return name_; }
    QLabel* captionLabel() const { return caption_; }
    // None while the slots hold no application.
    AppIconRow* icons() const { return icons_; }
    TemplateMenu* templateMenu() const { return template_; }
    MirrorButtons* mirrorButtons() const { return mirror_; }
    GlassButton* stripButton() const { return strip_; }
    // The miniature's scale now, 1 → 1.03 while hovered.
    double scale() const { return scale_.value(); }
    QVariantAnimation& hoverTransition() const { return scale_.animation(); }

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void placeMiniature();

    AppState& state_;
    MonitorsCardModel::Row row_;
    QWidget* frame_;
    MiniGrid* grid_;
    QLabel* name_;
    QLabel* caption_;
    QVBoxLayout* column_;
    AppIconRow* icons_ = nullptr;
    TemplateMenu* template_;
    MirrorButtons* mirror_;
    GlassButton* strip_;
    Tween<double> scale_;
};

// "Monitores y grids": a row per monitor, left to right, with a hairline
// between rows, then the wide button that opens the grid editor. Tinted with
// the current palette's accent.
class MonitorsSettingsCard final : public Card {
    Q_OBJECT
  public:
    explicit MonitorsSettingsCard(AppState& state, QWidget* parent = nullptr);

    QList<MonitorRow*> monitorRows() const { return rows_; }
    int dividerCount() const { return int(dividers_.size()); }
    GlassButton* designButton() const { return design_; }

  private:
    void refresh();
    void rebuildRows(const QList<MonitorsCardModel::Row>& rows);

    AppState& state_;
    QList<MonitorRow*> rows_;
    QList<QWidget*> dividers_;
    GlassButton* design_;
};

}  // namespace ordivo
