/*
 * Draws the shelf's tiles and answers the pointer over them. A tile passes its card's path and key
 * to ThumbPicture, which takes a kept thumbnail or asks for one and repaints its owner when the
 * answer comes. Entering or leaving the tile runs one hover amount that drives the scale, glow and
 * stroke, and on a capture tile it also builds or drops the toolbar. The toolbar and the name chip
 * hang over the picture as child widgets, and one placement step positions both. What the buttons,
 * chip and menus do is decided by the card; the tile only wires its actions to widgets.
 */
#include "captures/shelf/capture_thumb.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QVariantAnimation>
#include <algorithm>

#include "captures/capture_index.h"
#include "captures/captures.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/glass_menu.h"
#include "style/look.h"
#include "style/painting.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kThumbHoverScale = 1.03;
constexpr int kInset = 6;
constexpr int kChipHeight = 22;
constexpr int kToolbarMargin = 4;
constexpr int kToolbarSpacing = 2;
// The narrowest a toolbar button gets on a small tile: the 11-point symbol
// still fits.
constexpr int kNarrowestButton = 16;

// The glass capsule behind the toolbar's buttons.
class ToolbarGlass final : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        BgGlass{Shape::capsule(), std::nullopt, false}.paint(p, QRectF(rect()));
    }
};

// The suggested name on an accent-tinted capsule, or a spinner on plain
// glass while a name is being asked for.
class NameChip final : public HoverButton {
  public:
    // Without a name the chip is the spinner. With one, the tooltip carries the whole name, since
    // the painted text may be cut short on a narrow tile.
    NameChip(std::optional<QString> name, std::function<void()> action, QWidget* parent)
        : HoverButton(std::move(action), parent), name_(std::move(name)) {
        setToolTip(name_ ? QStringLiteral("Usar este nombre: %1").arg(*name_)
                         : QStringLiteral("Claude le está pensando un nombre"));
        setFixedHeight(kChipHeight);
    }
    QSize sizeHint() const override {
        if (!name_) return QSize(kChipHeight + 16, kChipHeight);
        const QFontMetrics metrics(Theme::font(10.5, QFont::DemiBold));
        // 8 points of padding at each end, a 14-point icon and a gap of 4 before the text. A name
        // 60 wide gives 94, and paintEvent, which starts the text at 26 and ends it 8 before the
        // edge, gets the same 60 back. Change both together.
        return QSize(16 + 14 + 4 + metrics.horizontalAdvance(*name_), kChipHeight);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        std::optional<QColor> tint;
        if (name_) tint = Look::shared().palette().accent;
        BgGlass{Shape::capsule(), tint, false}.paint(p, r, [&] {
            if (!name_) {
                p.setPen(QPen(Theme::Ink::secondary(), 1.5, Qt::SolidLine, Qt::RoundCap));
                // Qt counts arc angles in sixteenths of a degree and a negative span runs
                // clockwise: from twelve o'clock round to nine, leaving the upper left quarter
                // open.
                p.drawArc(QRectF(r.center() - QPointF(5, 5), QSizeF(10, 10)), 90 * 16, -270 * 16);
                return;
            }
            const QRectF icon(8, (r.height() - 14) / 2, 14, 14);
            Symbols::paint(p, icon, QStringLiteral("sparkles"), 10.5, Theme::Ink::primary());
            p.setFont(Theme::font(10.5, QFont::DemiBold));
            p.setPen(Theme::Ink::primary());
            const QRectF text = r.adjusted(26, 0, -8, 0);
            p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                       p.fontMetrics().elidedText(*name_, Qt::ElideRight, int(text.width())));
        });
    }

  private:
    std::optional<QString> name_;
};

}  // namespace

// The animation is a child of the owner, so it goes when the widget goes. It starts here because
// there is no picture yet, loops without end, and every step repaints the owner.
ThumbPicture::ThumbPicture(QWidget* owner, bool fill)
    : owner_(owner), fill_(fill), spin_(new QVariantAnimation(owner)) {
    spin_->setStartValue(0.0);
    spin_->setEndValue(360.0);
    spin_->setDuration(1000);
    spin_->setLoopCount(-1);
    QObject::connect(spin_, &QVariantAnimation::valueChanged, owner, [owner] { owner->update(); });
    spin_->start();
}

// The animation runs just while there is no picture; left running, it would repaint the tile for
// nothing. Passing none brings the ring back and restarts the turn if it had stopped.
void ThumbPicture::setPicture(std::optional<Thumbnails::Picture> picture) {
    picture_ = std::move(picture);
    if (picture_)
        spin_->stop();
    else if (spin_->state() != QAbstractAnimation::Running)
        spin_->start();
    owner_->update();
}

void ThumbPicture::load(const QString& path, const QString& key) {
    if (key == key_) return;
    // Set before the cache is looked up or a request is made, because the answer is checked
    // against it.
    key_ = key;
    Thumbnails& thumbnails = Thumbnails::shared();
    if (const std::optional<Thumbnails::Picture> kept = thumbnails.cached(key)) {
        setPicture(kept);
        return;
    }
    QWidget* owner = owner_;
    thumbnails.request(path, key, owner, [this, key](const Thumbnails::Picture& picture) {
        // Answers may come after the key has moved on. If the key went from A to B while A was
        // being made, A's picture is dropped here and cannot replace B's.
        if (key == key_) setPicture(picture);
    });
}

// The fill and picture are clipped to the rounded shape; the stroke is drawn after the restore,
// free of that clip. A picture with a null image gets the ring as well.
void ThumbPicture::paint(QPainter& p, const QRectF& area, double hover) const {
    const QPainterPath shape = continuousRoundedRect(area, radius);
    p.save();
    p.setClipPath(shape);
    p.fillPath(shape, Theme::white(0.06));
    if (picture_ && !picture_->image.isNull()) {
        const QImage& image = picture_->image;
        // Size in points, not pixels: a 400 × 200 image with a device pixel ratio of 2 counts as
        // 200 × 100.
        const QSizeF natural = QSizeF(image.size()) / image.devicePixelRatio();
        QRectF target;
        if (picture_->icon) {
            // An icon at its own size, never blown up into a blur.
            QSizeF size = natural.scaled(area.size() * 0.6, Qt::KeepAspectRatio);
            if (size.width() > natural.width()) size = natural;
            target = QRectF(QPointF(), size);
        } else if (fill_) {
            // Covers the whole area and lets the clip cut the excess. In a 160 × 96 area a 200 ×
            // 100 picture becomes 192 × 96, losing 16 points on the left and on the right.
            target = QRectF(QPointF(), natural.scaled(area.size(), Qt::KeepAspectRatioByExpanding));
        } else {
            target = QRectF(QPointF(),
                            natural.scaled(area.size() - QSizeF(12, 12), Qt::KeepAspectRatio));
        }
        target.moveCenter(area.center());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, image);
    } else {
        const QRectF ring(area.center() - QPointF(8, 8), QSizeF(16, 16));
        p.setPen(QPen(Theme::Ink::tertiary(), 2, Qt::SolidLine, Qt::RoundCap));
        // The start angle falls as the animation's value grows, which turns the three-quarter ring
        // clockwise.
        p.drawArc(ring, int(-spin_->currentValue().toDouble() * 16), 270 * 16);
    }
    p.restore();
    // The stroke sits inside the shape: 1 point of faint white at rest, 2 of
    // the accent gradient under the pointer.
    const qreal width = 1 + hover;
    const QRectF inner = area.adjusted(width / 2, width / 2, -width / 2, -width / 2);
    // The radius shrinks by the same half width as the rectangle, so the stroke's outer edge
    // follows the clipped shape: at full hover the width is 2, the inset 1 and the radius 11.
    const QPainterPath edge = continuousRoundedRect(inner, radius - width / 2);
    strokePath(p, edge, Theme::white(0.14 * (1 - hover)), width);
    if (hover > 0) {
        // The gradient comes in while the white goes out: halfway, the white is at 0.07 and the
        // gradient at half opacity, both 1.5 points wide.
        p.setOpacity(hover);
        strokePath(p, edge, Theme::accentGradient(area), width);
        p.setOpacity(1);
    }
}

ThumbButton::ThumbButton(const QString& symbol, const QString& help, std::function<void()> action,
                         QWidget* parent)
    : HoverButton(std::move(action), parent), symbol_(symbol) {
    setToolTip(help);
    setAccessibleName(help);
    setFixedSize(sizeHint());
}

// The mark names its button by symbol, so the tile can hand the same mark to all its buttons and
// just the one that matches changes. paintEvent picks its colour from this result too.
QString ThumbButton::shown() const {
    if (flash_ && flash_->button == symbol_)
        return flash_->ok ? QStringLiteral("checkmark") : QStringLiteral("xmark");
    return symbol_;
}

void ThumbButton::setFlash(const std::optional<CaptureCard::Flash>& flash) {
    flash_ = flash;
    update();
}

void ThumbButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hover().value() > 0) {
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::white(0.12 * hover().value()));
        p.drawEllipse(QRectF(rect()).adjusted(2, 1, -2, -1));
    }
    QColor color = Theme::Ink::primary();
    if (shown() == QLatin1String("checkmark")) color = Look::shared().palette().glow;
    if (shown() == QLatin1String("xmark")) color = Theme::warning();
    Symbols::paint(p, QRectF(rect()), shown(), 11, color);
}

FileTile::FileTile(const QString& path, QWidget* parent)
    : QWidget(parent), path_(path), hover_(this, 0.0, [this] { update(); }) {
    setAttribute(Qt::WA_TranslucentBackground);
    setToolTip(QFileInfo(path).fileName());
    Look::shared().watch(this);
}

// Virtual, so the enter and leave events also reach a subclass's override. A repeated value
// returns early and does not restart the motion.
void FileTile::setHovered(bool hovered) {
    if (hovered == hovered_) return;
    hovered_ = hovered;
    hover_.animateTo(hovered ? 1.0 : 0.0, Theme::Motion::snappy());
}

void FileTile::open() const {
    Platform::current().apps().openUrl(QUrl::fromLocalFile(path_));
}

void FileTile::enterEvent(QEnterEvent*) {
    setHovered(true);
}

void FileTile::leaveEvent(QEvent*) {
    setHovered(false);
}

void FileTile::mouseDoubleClickEvent(QMouseEvent*) {
    open();
}

void FileTile::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->pos();
}

void FileTile::mouseMoveEvent(QMouseEvent* event) {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Small movements with the button held stay a click; the drag starts once the pointer is as
    // far from the press as the platform's drag distance, counted as horizontal plus vertical
    // travel.
    if ((event->pos() - pressAt_).manhattanLength() < QApplication::startDragDistance()) return;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(path_)});
    drag->setMimeData(data);
    // Only a copy is offered, so a drop target is not invited to move the file out of its folder.
    // The drag object owns the data set on it.
    drag->exec(Qt::CopyAction);
}

CaptureThumb::CaptureThumb(const QString& path, QWidget* parent)
    : CaptureThumb(path, Captures::shared(), CaptureIndex::shared(), parent) {}

// The signals report later changes only, so the picture and the chip are also brought up to date
// once at the end. The connections have the tile as context and end with it.
CaptureThumb::CaptureThumb(const QString& path, Captures& captures, CaptureIndex& index,
                           QWidget* parent)
    : FileTile(path, parent),
      card_(path, Platform::current(), captures, index),
      picture_(this, true) {
    connect(&captures, &Captures::editsChanged, this, [this] { reload(); });
    // A capture still being written when the tile was made gets its picture
    // once the writing ends.
    connect(&captures, &Captures::folderListed, this, [this] { reload(); });
    connect(&index, &CaptureIndex::entriesChanged, this, [this] { updateChip(); });
    connect(&index, &CaptureIndex::namingChanged, this, [this] { updateChip(); });
    connect(&card_, &CaptureCard::flashChanged, this, [this] {
        for (ThumbButton* button : buttons()) button->setFlash(card_.flash());
    });
    reload();
    updateChip();
}

void CaptureThumb::reload() {
    picture_.load(card_.path(), card_.thumbnailKey());
}

QList<ThumbButton*> CaptureThumb::buttons() const {
    return toolbar_ ? toolbar_->findChildren<ThumbButton*>() : QList<ThumbButton*>();
}

void CaptureThumb::setHovered(bool hovered) {
    // Checked before calling the base, which updates the flag: after that call the two values
    // would always be equal. The check also keeps a second enter from building another toolbar
    // over the first.
    if (hovered == this->hovered()) return;
    FileTile::setHovered(hovered);
    if (hovered) {
        buildToolbar();
    } else if (toolbar_) {
        // Later: leaving may come while one of its buttons handles a click.
        toolbar_->hide();
        toolbar_->deleteLater();
        // Cleared at once, though the widget lives a little longer, so that buttons() and place()
        // no longer reach it.
        toolbar_ = nullptr;
    }
    update();
}

void CaptureThumb::buildToolbar() {
    toolbar_ = new ToolbarGlass(this);
    auto* row = new QHBoxLayout(toolbar_);
    row->setContentsMargins(kToolbarMargin, kToolbarMargin, kToolbarMargin, kToolbarMargin);
    row->setSpacing(kToolbarSpacing);
    for (const CaptureCard::Button& b : card_.toolbar()) {
        auto action = b.action;
        auto* button = new ThumbButton(b.symbol, b.help, {}, toolbar_);
        if (action) {
            button->setAction(action);
        } else {
            // Set after the button exists because the menu opens just below it. The entries are
            // asked for at the click, so they match the card at that moment rather than when the
            // toolbar was built.
            button->setAction([this, button] {
                GlassMenu* menu = makeMenu(card_.menuItems());
                menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            });
        }
        // A mark may already be showing when the pointer returns; without this the new button
        // would miss it until the next change.
        button->setFlash(card_.flash());
        row->addWidget(button);
    }
    place();
    toolbar_->show();
}

void CaptureThumb::updateChip() {
    const CaptureCard::Chip state = card_.chip();
    // Later: the chip's own click (a rename) is what changes it.
    if (chip_) {
        chip_->hide();
        chip_->deleteLater();
        chip_ = nullptr;
    }
    if (state == CaptureCard::Chip::none) return;
    const std::optional<QString> name = card_.suggestion();
    // The name alone decides the look: with none the chip is the spinner and its click does
    // nothing. The action keeps its own copy, so a click uses the name the chip was made with.
    chip_ = new NameChip(
        name,
        [this, name] {
            if (name) card_.rename(*name);
        },
        this);
    place();
    chip_->show();
}

// Shares the tile's width among the buttons, each between 16 and its usual 24 points. With five
// buttons, a tile 120 wide leaves 120 - 12 - 8 - 8 = 92, so each gets 18; at 160 the share is 26
// and is held to 24. An empty toolbar returns early, which also avoids dividing by zero.
void CaptureThumb::fitToolbar() {
    const QList<ThumbButton*> all = buttons();
    if (all.isEmpty()) return;
    const int count = static_cast<int>(all.size());
    const int room = width() - 2 * kInset - 2 * kToolbarMargin - kToolbarSpacing * (count - 1);
    const int each = std::clamp(room / count, kNarrowestButton, all.front()->sizeHint().width());
    for (ThumbButton* button : all) button->setFixedWidth(each);
    // Applies the new widths now instead of at the next event loop pass, since place() reads the
    // toolbar's width right after.
    toolbar_->layout()->activate();
    toolbar_->adjustSize();
}

// Runs on every resize and after a toolbar or chip is made; either may be absent. The toolbar
// keeps to the top right corner, and the chip is centred at the picture's foot, with its top at 96
// - 6 - 22 = 68.
void CaptureThumb::place() {
    if (toolbar_) {
        // On a narrow tile the buttons narrow so the whole row stays inside.
        fitToolbar();
        toolbar_->move(width() - kInset - toolbar_->width(), kInset);
    }
    if (chip_) {
        const int w = std::min(chip_->sizeHint().width(), width() - 2 * kInset);
        chip_->setGeometry((width() - w) / 2, pictureHeight - kInset - kChipHeight, w, kChipHeight);
    }
}

// The menu deletes itself on closing, because popup() returns at once and the callers keep no hold
// on it. Actions are copied into the connections, so the entries may be a temporary. An entry with
// a title needs an action to call.
GlassMenu* CaptureThumb::makeMenu(const std::vector<CaptureCard::Entry>& entries) {
    auto* menu = new GlassMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const CaptureCard::Entry& entry : entries) {
        if (entry.divider()) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(entry.title);
        connect(action, &QAction::triggered, this, entry.action);
    }
    return menu;
}

void CaptureThumb::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double hover = this->hover().value();
    const QRectF area(0, 0, width(), pictureHeight);
    const qreal scale = 1 + (kThumbHoverScale - 1) * hover;
    // Moving the centre to the origin and back makes the picture grow evenly from its middle. The
    // glow is painted first, so the picture covers its inner part.
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    if (hover > 0) {
        QColor glow = Look::shared().palette().glow;
        glow.setAlphaF(0.45f * float(hover));
        paintShadow(p, continuousRoundedRect(area, ThumbPicture::radius), glow, 12, QPointF());
    }
    picture_.paint(p, area, hover);
}

void CaptureThumb::resizeEvent(QResizeEvent*) {
    place();
}

void CaptureThumb::contextMenuEvent(QContextMenuEvent* event) {
    makeMenu(card_.contextMenu())->popup(event->globalPos());
}

}  // namespace ordivo
