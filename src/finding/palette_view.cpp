/*
 * Builds the palette's widgets and ties them to the model they share. Signals of the search row
 * first change model_, then tell list_ to catch up: a typed query reloads the rows, an arrow only
 * moves the selection. Layout margins and painting both take the shadow's room from room(), so the
 * contents stay inside the glass whether or not a panel hosts the view.
 */
#include "finding/palette_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/panels/floating_panel.h"
#include "finding/palette_list.h"
#include "finding/search_row.h"
#include "style/backgrounds.h"
#include "style/key_caps.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr int padding = 14, spacing = 10;
constexpr qreal glassRadius = 24;

// The palette's glass, with or without its shadow.
BgGlass glass(bool shadow) {
    return BgGlass{Shape::roundedRect(glassRadius), Look::shared().palette().accent, shadow};
}

// In the order of SearchRow::Metrics: height 54, radius 14, padding 14, spacing 10, the symbol,
// its size 16 and the text size 18.
const SearchRow::Metrics searchMetrics{54, 14, 14, 10, QStringLiteral("sparkle.magnifyingglass"),
                                       16, 18};

// The header chip naming the slot the palette acts on.
class ContextChip : public QWidget {
  public:
    explicit ContextChip(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    // Rounded up to whole pixels, plus 9 on each side and 5 above and below: text 40.2 wide gives
    // 41 + 18 = 59. The fixed size policy holds the chip to this size.
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text_))) + 2 * 9,
                     int(std::ceil(metrics.height())) + 2 * 5);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        BgWell{8}.paint(p, QRectF(rect()), [&] {
            p.setFont(font());
            p.setPen(Theme::Ink::secondary());
            p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
        });
    }
    // Hides QWidget::font(), so sizeHint measures with the same font paintEvent draws with.
    QFont font() const { return Theme::font(11, QFont::DemiBold); }

  private:
    QString text_;
};

QLabel* hintLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(Theme::font(11));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::Ink::tertiary());
    label->setPalette(palette);
    return label;
}

// Key caps and what they do.
QWidget* hint(const QStringList& keys, const QString& label, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(new KeyCaps(keys, box));
    layout->addWidget(hintLabel(label, box));
    return box;
}

}  // namespace

// model_ is declared before list_ and so is built first, which list_ needs because it is handed
// the model.
PaletteView::PaletteView(PaletteViewModel::Input input, QWidget* parent)
    : QWidget(parent),
      model_(std::move(input)),
      search_(new SearchRow(searchMetrics,
                            QStringLiteral("Busca una ventana, una app o una acción"), this)),
      list_(new PaletteList(model_, this)) {
    Look::shared().watch(this);
    setAttribute(Qt::WA_TranslucentBackground);
    search_->addTrailing(new ContextChip(model_.context(), search_));
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addWidget(search_);
    layout->addWidget(list_, 1);
    layout->addWidget(makeFooter());
    setFocusProxy(search_->field());

    // The model must filter before the list reloads, or the rows would still show the previous
    // query.
    connect(search_, &SearchRow::textChanged, this, [this](const QString& text) {
        model_.setQuery(text);
        list_->reload();
    });
    connect(search_, &SearchRow::downPressed, this, [this] {
        model_.moveDown();
        list_->selectionMoved();
    });
    connect(search_, &SearchRow::upPressed, this, [this] {
        model_.moveUp();
        list_->selectionMoved();
    });
    // Both may close the palette and take this view with it: nothing after.
    connect(search_, &SearchRow::returnPressed, this, [this] { model_.runSelected(); });
    connect(search_, &SearchRow::escapePressed, this, [this] { model_.escape(); });
    // The model has already filtered for the empty query, so the commands and windows can be
    // listed before anything is typed.
    list_->reload();
}

PaletteView::~PaletteView() = default;

QWidget* PaletteView::makeFooter() {
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(
        hint({QStringLiteral("↑"), QStringLiteral("↓")}, QStringLiteral("moverse"), footer));
    layout->addWidget(hint({QStringLiteral("↩")}, QStringLiteral("abrir"), footer));
    layout->addWidget(hint({QStringLiteral("esc")}, QStringLiteral("cerrar"), footer));
    layout->addStretch(1);
    layout->addWidget(
        new KeyCaps({QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("K")}, footer));
    return footer;
}

void PaletteView::setWindows(QList<PaletteAction> windows) {
    // This replaces the entries that filtered() points to, so the reload has to follow at once.
    model_.setWindows(std::move(windows));
    list_->reload();
}

QLineEdit* PaletteView::searchField() const {
    return search_->field();
}

QWidget* PaletteView::listSurface() const {
    return list_->viewport();
}

QRect PaletteView::rowRect(int row) const {
    // Fractional edges are rounded outwards: a row from 10.4 to 30.4 becomes one from 10 to 31.
    return list_->rowRect(row).toAlignedRect();
}

QMargins PaletteView::shadowRoom() {
    return glass(true).shadowRoom();
}

QSize PaletteView::sizeHint() const {
    return QSize(glassWidth, glassHeight).grownBy(shadowRoom());
}

QMargins PaletteView::room() const {
    // Inside a panel the panel's own margins count, and they may be none; hosted elsewhere, the
    // view keeps the full shadow room.
    if (const auto* panel = qobject_cast<const FloatingPanel*>(window())) {
        return panel->shadowMargins();
    }
    return shadowRoom();
}

void PaletteView::resizeEvent(QResizeEvent* event) {
    layout()->setContentsMargins(room() + QMargins(padding, padding, padding, padding));
    QWidget::resizeEvent(event);
}

void PaletteView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Set again because room() depends on the window the view is in, which may have changed since
    // the last resize.
    layout()->setContentsMargins(room() + QMargins(padding, padding, padding, padding));
    search_->field()->setFocus();
}

void PaletteView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QMargins shadow = room();
    // With margins of 20 all round, a view of 564 by 424 paints its glass at 524 by 384. The
    // shadow is left out only when all four margins are 0.
    glass(!shadow.isNull()).paint(p, QRectF(rect().marginsRemoved(shadow)));
}

}  // namespace ordivo
