/*
 * Lays a header over a window grid and paints the glass behind them. The grid does the searching
 * and picking: the view hands it the callbacks and forwards windows to it, keeping for itself just
 * the count label. That count is of all windows given, not of those matching the query.
 */
#include "finding/window_drawer_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "finding/window_catalog.h"
#include "finding/window_grid.h"
#include "style/backgrounds.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

QLabel* inkLabel(const QString& text, const QFont& font, const QColor& ink, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(font);
    // A label draws its text in the palette's WindowText colour. The colour is copied in here,
    // when the label is made.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, ink);
    label->setPalette(palette);
    return label;
}

}  // namespace

// The callbacks are moved straight into the grid, so the view keeps no copy. The grid starts
// without a parent and gets one when the layout takes it.
WindowDrawerView::WindowDrawerView(Callbacks callbacks, QWidget* parent)
    : QWidget(parent),
      grid_(new WindowGrid({minCardWidth,
                            {std::move(callbacks.pick), std::move(callbacks.dismiss),
                             std::move(callbacks.typing)}})) {
    Look::shared().watch(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(spacing);
    // Creates the count label, which follow and setWindows use without checking for null.
    layout->addWidget(makeHeader());
    layout->addWidget(grid_, 1);
    // The grid passes focus on to its search field, so focusing the drawer lets the user type at
    // once.
    setFocusProxy(grid_);
}

QWidget* WindowDrawerView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto* symbol = new QLabel(header);
    const qreal dpr = devicePixelRatioF();
    QImage glyph =
        Symbols::image(QStringLiteral("rectangle.stack"), 13, Look::shared().palette().glow, dpr);
    // Tells Qt how dense the image is. At a ratio of 2, an image 26 pixels wide then takes 13
    // points instead of 26.
    glyph.setDevicePixelRatio(dpr);
    symbol->setPixmap(QPixmap::fromImage(glyph));
    row->addWidget(symbol);
    row->addWidget(inkLabel(QStringLiteral("Ventanas"), Theme::font(14, QFont::DemiBold),
                            Theme::Ink::primary(), header));
    count_ = inkLabel(QStringLiteral("0"), Theme::font(11, QFont::DemiBold), Theme::Ink::tertiary(),
                      header);
    row->addWidget(count_);
    // The stretch takes the spare width, pushing the key caps to the right edge.
    row->addStretch(1);
    row->addWidget(
        new KeyCaps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("W")}, header));
    return header;
}

void WindowDrawerView::follow(WindowCatalog& catalog) {
    const auto recount = [this, &catalog] {
        count_->setText(QString::number(catalog.items().size()));
    };
    // The connection ends when either object is destroyed, so the captured references are not used
    // after that.
    connect(&catalog, &WindowCatalog::itemsChanged, this, recount);
    recount();
    grid_->follow(catalog);
}

void WindowDrawerView::setWindows(QList<WindowIndex::Item> items,
                                  QHash<std::uint32_t, QImage> previews) {
    // The size must be read before the list is moved into the grid on the next line.
    count_->setText(QString::number(items.size()));
    grid_->setWindows(std::move(items), std::move(previews));
}

QString WindowDrawerView::countText() const {
    return count_->text();
}

void WindowDrawerView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The glass fills the panel: its shadow would only darken the corners.
    BgGlass{Shape::roundedRect(glassRadius), Look::shared().palette().accent, false}.paint(
        p, QRectF(rect()));
}

}  // namespace ordivo
