/*
 * Turns the active workspace and the connected screens into plain row values, then shows each
 * value as a row of widgets. The model functions know nothing of widgets; a MonitorRow takes a new
 * value in place, and the card decides whether its rows can be kept or must be made again. Screen,
 * library and trust signals all lead to the card's refresh, which recomputes every row. The strip
 * and design buttons only call AppState and update no widget themselves, so a row changes when one
 * of those signals arrives.
 */
#include "settings/monitors_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/editor/mirror_buttons.h"
#include "app/editor/template_menu.h"
#include "settings/setting_slider.h"
#include "settings/settings_cards.h"
#include "style/app_icon_row.h"
#include "style/glass_button.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace MonitorsCardModel {

// Without a layout for the screen's key the defaults stand: no slots, not a strip, count 0.
// Screen, caption and miniature are still filled in, so a 1920 by 1080 monitor reads "1920 × 1080
// · 0 casillas" over an empty grid.
Row row(const Workspace& active, const Screen& screen) {
    Row out;
    out.screen = screen;
    const std::optional<ScreenLayout> layout = active.layout(screen.layoutKey());
    qsizetype count = 0;
    if (layout) {
        out.strip = layout->isStrip();
        count = layout->slots.size();
        for (const Slot& slot : layout->slots) {
            out.slots.push_back({slot.id.toString(), slot.rect, !slot.apps.isEmpty()});
            out.bundles.append(slot.apps);
        }
    }
    out.caption = caption(screen.frame(), out.strip, count);
    out.miniature = miniatureSize(screen.visibleFrame());
    return out;
}

QList<Row> rows(const Workspace& active, const QList<Screen>& screens) {
    QList<Row> out;
    for (const Screen& screen : screens) out.append(row(active, screen));
    return out;
}

QString caption(const Rect& frame, bool strip, qsizetype slotCount) {
    // Dropping the fraction, as whole points are what a monitor is sold by.
    const QString size =
        QStringLiteral("%1 × %2 · ").arg(qint64(frame.width())).arg(qint64(frame.height()));
    if (strip) return size + QStringLiteral("cinta");
    // Only 1 takes the singular; 0 goes with the plural below. A strip has already returned, so
    // its slot count is never told.
    if (slotCount == 1) return size + QStringLiteral("1 casilla");
    return size + QStringLiteral("%1 casillas").arg(slotCount);
}

// The height is fixed and the width follows the shape: 1920 by 1080 gives 70 * 1920 / 1080, about
// 124.4 wide. The floor of 1 keeps a zero or negative height out of the division.
QSizeF miniatureSize(const Rect& visibleFrame) {
    const double height = visibleFrame.height() <= 1 ? 1 : visibleFrame.height();
    return QSizeF(miniatureHeight * visibleFrame.width() / height, miniatureHeight);
}

// Tells what a press leads to, not what is on now: a strip offers the way back to the grid, a grid
// describes the strip.
QString stripHelp(bool strip) {
    return strip ? QStringLiteral("Volver a su grid")
                 : QStringLiteral("Ventanas en fila que no se achican");
}

bool designEnabled(bool axTrusted) {
    return axTrusted;
}

void design(AppState& state) {
    state.setMode(AppState::Mode::grid);
}

// As the mode is worked out from `shownStrip` and not from the state, two presses before the row
// is refreshed ask for the same mode twice instead of undoing each other.
void flipStrip(AppState& state, const Screen& screen, bool shownStrip) {
    state.setScreenMode(screen, !shownStrip);
}

}  // namespace MonitorsCardModel

namespace {

using MonitorsCardModel::Row;

// The faint line between two monitors' rows.
class Hairline final : public QWidget {
  public:
    explicit Hairline(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::white(0.06)); }
};

QStringList keysOf(const QList<Row>& rows) {
    QStringList keys;
    for (const Row& row : rows) keys.append(row.screen.key);
    return keys;
}

}  // namespace

// Members are built in the order the header declares them, so `frame_` must stay ahead of `grid_`,
// which takes it as parent. The labels, menu and buttons start without a parent and become the
// row's children through the layouts.
MonitorRow::MonitorRow(AppState& state, const Row& row, QWidget* parent)
    : QWidget(parent),
      state_(state),
      row_(row),
      frame_(new QWidget(this)),
      grid_(new MiniGrid(frame_)),
      name_(settingsLabel(row.screen.name, 14, QFont::DemiBold, Theme::Ink::primary())),
      caption_(settingsLabel(row.caption, 11.5, QFont::Normal, Theme::Ink::tertiary())),
      column_(new QVBoxLayout),
      template_(new TemplateMenu(state, row.screen)),
      mirror_(new MirrorButtons(state, row.screen)),
      strip_(
          new GlassButton({false}, QStringLiteral("Cinta"), QStringLiteral("rectangle.split.3x1"))),
      scale_(this, 1.0, [this] { placeMiniature(); }) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Room for the grown miniature, so rows line up whatever the shape.
    frame_->setFixedSize(
        int(MonitorsCardModel::miniatureColumn),
        int(MonitorsCardModel::miniatureHeight * MonitorsCardModel::hoverScale) + 2);
    layout->addWidget(frame_, 0, Qt::AlignVCenter);

    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(6);
    column_->addWidget(name_);
    column_->addWidget(caption_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(template_, 0, Qt::AlignVCenter);
    buttons->addWidget(mirror_, 0, Qt::AlignVCenter);
    buttons->addWidget(strip_, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column_->addLayout(buttons);
    layout->addLayout(column_, 0);
    layout->addStretch(1);

    connect(strip_, &QAbstractButton::clicked, this, [this] {
        // What the row showed when the user pressed it, not what a change
        // in between made of it.
        MonitorsCardModel::flipStrip(state_, row_.screen, row_.strip);
    });
    // Comes last because it inserts the icons into `column_` at a fixed index, so the name and
    // caption must already be there.
    setRow(row);
}

// Serves both the first showing and later updates. `row_` is replaced first, since placeMiniature
// and the strip button's handler read it.
void MonitorRow::setRow(const Row& row) {
    row_ = row;
    name_->setText(row.screen.name);
    caption_->setText(row.caption);
    grid_->setSlots(row.slots);
    grid_->setAccessibleName(MiniGrid::accessibleLabel(qsizetype(row.slots.size())));
    template_->setScreen(row.screen);
    mirror_->setScreen(row.screen);
    // A strip hides the two buttons that work on a grid; the strip button stays, as it is the way
    // back.
    template_->setVisible(!row.strip);
    mirror_->setVisible(!row.strip);
    strip_->setGlassStyle({row.strip});
    strip_->setToolTip(MonitorsCardModel::stripHelp(row.strip));

    const bool wantIcons = !row.bundles.isEmpty();
    // The list the icons were made from is kept on the widget as a property, so an unchanged list
    // keeps its widget. Order counts: going from A, B to B, A makes new icons.
    if (icons_ && (!wantIcons || icons_->property("bundles").toStringList() != row.bundles)) {
        // Hidden at once because deleteLater waits for the event loop, and the old icons would
        // otherwise show beside the new ones until then.
        icons_->hide();
        icons_->deleteLater();
        icons_ = nullptr;
    }
    if (wantIcons && !icons_) {
        icons_ = new AppIconRow(row.bundles, 18);
        icons_->setProperty("bundles", row.bundles);
        // Index 2 is just below the name and the caption, above the buttons.
        column_->insertWidget(2, icons_, 0, Qt::AlignLeft);
    }
    // The new value may bring another miniature shape while the row keeps its size, so no resize
    // event would place it.
    placeMiniature();
}

// No layout manages the grid; it is centred in `frame_` by hand at the current scale. A 124.4 by
// 70 miniature grows to about 128.2 by 72.1 inside the 170 by 74 frame. toAlignedRect rounds
// outwards to whole pixels, so no edge is trimmed.
void MonitorRow::placeMiniature() {
    const QSizeF size = row_.miniature * scale_.value();
    const QRectF area(frame_->rect());
    QRectF shown(QPointF(0, 0), size);
    shown.moveCenter(area.center());
    grid_->setGeometry(shown.toAlignedRect());
}

void MonitorRow::enterEvent(QEnterEvent* event) {
    scale_.animateTo(MonitorsCardModel::hoverScale, Theme::Motion::snappy());
    QWidget::enterEvent(event);
}

void MonitorRow::leaveEvent(QEvent* event) {
    scale_.animateTo(1.0, Theme::Motion::snappy());
    QWidget::leaveEvent(event);
}

void MonitorRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeMiniature();
}

MonitorsSettingsCard::MonitorsSettingsCard(AppState& state, QWidget* parent)
    : Card(QStringLiteral("Monitores y grids"), Look::shared().palette().accent, parent),
      state_(state),
      design_(new GlassButton({true}, QStringLiteral("Diseñar en pantalla"),
                              QStringLiteral("square.and.pencil"))) {
    design_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    addRow(design_);
    connect(design_, &QAbstractButton::clicked, this,
            [this] { MonitorsCardModel::design(state_); });
    connect(&state_, &AppState::screensChanged, this, &MonitorsSettingsCard::refresh);
    connect(&state_, &AppState::libraryChanged, this, &MonitorsSettingsCard::refresh);
    connect(&state_, &AppState::axTrustedChanged, this, &MonitorsSettingsCard::refresh);
    // A new palette changes only the tint; no row value depends on it, so refresh is not needed.
    connect(&Look::shared(), &Look::changed, this,
            [this] { setTint(Look::shared().palette().accent); });
    refresh();
}

void MonitorsSettingsCard::refresh() {
    const QList<Row> rows = MonitorsCardModel::rows(state_.activeWorkspace(), state_.screens());
    QStringList shown;
    for (const MonitorRow* row : rows_) shown.append(row->row().screen.key);
    // Keys are compared in order: A, B against A, B updates the rows in place, while B, A or A
    // alone rebuilds them. Equal lists also have equal lengths, which is what makes indexing
    // `rows_` below valid.
    if (shown != keysOf(rows)) {
        rebuildRows(rows);
    } else {
        for (int i = 0; i < rows.size(); ++i) rows_[i]->setRow(rows[i]);
    }
    // Outside the branches, as trust can change while the monitors stay the same.
    design_->setEnabled(MonitorsCardModel::designEnabled(state_.axTrusted()));
}

void MonitorsSettingsCard::rebuildRows(const QList<Row>& rows) {
    // Later: a click on a row's own button may be what led here.
    for (QWidget* old : dividers_) {
        // Hidden widgets take no room in the layout, so the old rows leave no gap while they wait
        // to be deleted.
        old->hide();
        old->deleteLater();
    }
    for (MonitorRow* old : rows_) {
        old->hide();
        old->deleteLater();
    }
    // Cleared now so that a refresh arriving before the deletion does not touch the outgoing rows.
    dividers_.clear();
    rows_.clear();
    // Title first, the design button last: rows go in between.
    int at = 1;
    // `at` moves past each inserted widget: three monitors fill indexes 1 to 5 as row, line, row,
    // line, row, and push the design button down.
    for (int i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            auto* line = new Hairline(this);
            // The parameter `rows` hides the card's own rows(), hence the explicit `this->`.
            this->rows()->insertWidget(at++, line);
            dividers_.append(line);
        }
        auto* row = new MonitorRow(state_, rows[i], this);
        this->rows()->insertWidget(at++, row);
        rows_.append(row);
    }
}

QWidget* makeMonitorsCard(AppState& state, QWidget* parent) {
    return new MonitorsSettingsCard(state, parent);
}

}  // namespace ordivo
