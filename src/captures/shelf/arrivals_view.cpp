/*
 * Builds the downloads tab of the shelf: a search field above a stack that shows either a grid of
 * file tiles, a "no match" line or an empty state. A change of the file list or of the query leads
 * to refresh(), which filters the list, hands the result to the grid and picks the page. Each tile
 * paints its picture and folder symbol itself, while child labels carry its texts.
 */
#include "captures/shelf/arrivals_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "captures/arrivals.h"
#include "captures/capture_actions.h"
#include "captures/shelf/search_field.h"
#include "captures/shelf/shelf_filter.h"
#include "captures/shelf/tile_grid.h"
#include "platform/applications.h"
#include "platform/platform.h"
#include "style/field_style.h"
#include "style/glass_menu.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kHoverScale = 1.03;

}  // namespace

QLabel* makeShelfLabel(const QString& text, qreal points, QWidget* parent) {
    return makeInkLabel(text, points, QFont::Normal, Theme::Ink::tertiary(), parent);
}

QWidget* makeShelfEmptyState(const QString& symbol, const QString& text, QWidget* parent) {
    auto* state = new QWidget(parent);
    auto* stack = new QVBoxLayout(state);
    stack->setSpacing(8);
    // Equal stretches above and below keep the icon and line vertically centred.
    stack->addStretch(1);
    auto* icon = new QLabel(state);
    // Drawn at the widget's pixel ratio, so that the symbol stays sharp on dense screens.
    icon->setPixmap(QPixmap::fromImage(
        Symbols::image(symbol, 30, Theme::Ink::tertiary(), state->devicePixelRatioF())));
    icon->setAlignment(Qt::AlignCenter);
    stack->addWidget(icon);
    QLabel* line = makeShelfLabel(text, 12, state);
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    stack->addWidget(line);
    stack->addStretch(1);
    return state;
}

ArrivalThumb::ArrivalThumb(const QString& path, const QString& root, QWidget* parent)
    : FileTile(path, parent), root_(root), picture_(this, false) {
    // Left empty here because the name can only be shortened once the width is known, in
    // resizeEvent.
    name_ = makeInkLabel(QString(), 11, QFont::Medium, Theme::Ink::primary(), this);
    const QString folder = subFolder();
    if (!folder.isEmpty()) {
        folder_ = makeInkLabel(folder, 10, QFont::Normal, Theme::Ink::tertiary(), this);
    }
    picture_.load(filePath(), filePath());
}

QString ArrivalThumb::subFolder() const {
    return ShelfFilter::subFolder(filePath(), root_);
}

void ArrivalThumb::resizeEvent(QResizeEvent*) {
    const QString name = QFileInfo(filePath()).fileName();
    // The rows add up to the tile's fixed height: the picture ends at 80, the name takes 84 to 100
    // and the folder 104 to 118.
    name_->setGeometry(0, pictureHeight + 4, width(), 16);
    // Shortened from the full file name each time, not from the label's text, so a wider tile gets
    // back the letters a narrow one lost.
    name_->setText(name_->fontMetrics().elidedText(name, Qt::ElideMiddle, width()));
    if (folder_) {
        // The folder symbol leads the label, drawn by paintEvent.
        folder_->setGeometry(16, pictureHeight + 24, width() - 16, 14);
        folder_->setText(
            folder_->fontMetrics().elidedText(subFolder(), Qt::ElideMiddle, width() - 16));
    }
}

void ArrivalThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    // The hover value blends the scale: 0 gives 1, 0.5 gives 1.015 and 1 gives 1.03.
    const qreal scale = 1 + (kHoverScale - 1) * hover().value();
    // Moving the origin to the centre and back makes the tile grow about its middle instead of its
    // top-left corner. The labels are child widgets and do not scale with this painter.
    p.translate(whole.center());
    p.scale(scale, scale);
    p.translate(-whole.center());
    picture_.paint(p, QRectF(0, 0, width(), pictureHeight), hover().value());
    if (folder_)
        Symbols::paint(p, QRectF(0, pictureHeight + 24, 14, 14), QStringLiteral("folder"), 10,
                       Theme::Ink::tertiary());
}

QStringList ArrivalThumb::menuTitles() const {
    return {QStringLiteral("Abrir"), QStringLiteral("Copiar"),
            QStringLiteral("Mostrar en la carpeta")};
}

// Entries are told apart by their text, so a title changed in menuTitles() must be changed here
// too; an unknown title does nothing.
void ArrivalThumb::runMenuEntry(const QString& title) {
    if (title == QLatin1String("Abrir")) open();
    if (title == QLatin1String("Copiar")) CaptureTools::copy(filePath());
    if (title == QLatin1String("Mostrar en la carpeta"))
        Platform::current().apps().revealFile(filePath());
}

void ArrivalThumb::contextMenuEvent(QContextMenuEvent* event) {
    // popup() returns while the menu is still open, so the menu lives on the heap and deletes
    // itself on closing.
    auto* menu = new GlassMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& title : menuTitles())
        connect(menu->addAction(title), &QAction::triggered, this,
                [this, title] { runMenuEntry(title); });
    menu->popup(event->globalPos());
}

ArrivalsView::ArrivalsView(QWidget* parent) : QWidget(parent), arrivals_(Arrivals::shared()) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    search_ = new SearchField(QStringLiteral("Buscar en Descargas"), this);
    column->addWidget(search_);
    auto* body = new QWidget(this);
    stack_ = new QStackedLayout(body);
    const QString root = arrivals_.folder();
    // The folder is captured by value because the grid keeps this function and may make tiles
    // after the constructor has returned.
    grid_ = new TileGrid(ArrivalThumb::height, [root](const QString& path, QWidget* parent) {
        return new ArrivalThumb(path, root, parent);
    });
    // The grid is made without a parent; adding it to the layout gives it one, which then owns it.
    stack_->addWidget(grid_);
    noMatch_ = makeShelfLabel(QStringLiteral("Ningún archivo se llama así"), 12, body);
    noMatch_->setAlignment(Qt::AlignCenter);
    stack_->addWidget(noMatch_);
    empty_ = makeShelfEmptyState(
        QStringLiteral("arrow.down.circle"),
        QStringLiteral("Nada nuevo en Descargas en las últimas dos semanas"), body);
    stack_->addWidget(empty_);
    column->addWidget(body, 1);
    connect(&arrivals_, &Arrivals::filesChanged, this, [this] { refresh(); });
    connect(search_, &SearchField::queryChanged, this, [this] { refresh(); });
    // The signals report only later changes, so the first contents and page are set here.
    refresh();
}

QStringList ArrivalsView::filtered() const {
    return ShelfFilter::arrivals(arrivals_.files(), search_->query());
}

QWidget* ArrivalsView::shown() const {
    return stack_->currentWidget();
}

void ArrivalsView::refresh() {
    // Taken from the unfiltered list, to tell an empty downloads list from a query without
    // matches. The search field hides only in the first case, so a query that finds nothing can
    // still be edited.
    const bool any = !arrivals_.files().isEmpty();
    search_->setVisible(any);
    const QStringList files = filtered();
    grid_->setKeys(files);
    // The cast gives the label and the grid a common type, which the conditional operator needs.
    stack_->setCurrentWidget(!any              ? empty_
                             : files.isEmpty() ? static_cast<QWidget*>(noMatch_)
                                               : grid_);
}

void ArrivalsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each showing starts a fresh search and lists the folder again.
    search_->setQuery(QString());
    arrivals_.start();
}

}  // namespace ordivo
