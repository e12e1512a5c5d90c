/*
 * Paints the drop panel and turns drops and key presses into calls of the two callbacks it was
 * given. Nothing about the upload is stored here: each paint reads the model's status, and the
 * model's signal just asks for a repaint. A drag entering or leaving sets targeted_, which changes
 * the colour of the outline and symbol. A drop is converted to items at once but handed over on a
 * later turn of the loop, while Ctrl+V has the controller read the clipboard. The view keeps a
 * reference to the model, which must outlive it.
 */
#include "clipboard/lumbra_drop_view.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPointer>

#include "app/panels/floating_panel.h"
#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kGlassRadius = 22;
constexpr qreal kOutlineInset = 10;
constexpr qreal kOutlineRadius = 18;
constexpr qreal kOutlineWidth = 1.5;
// Taken from the glass on every side, so a glass 340 wide leaves 300 for the text.
constexpr qreal kStackMargin = 20;
constexpr qreal kStackSpacing = 10;
constexpr qreal kSymbolPoints = 30;

QFont titleFont() {
    return Theme::font(14, QFont::DemiBold);
}

QFont subtitleFont() {
    return Theme::font(11.5);
}

// The panel's glass, with or without its shadow.
BgGlass glass(bool shadow) {
    return BgGlass{Shape::roundedRect(kGlassRadius), Look::shared().palette().accent, shadow};
}

// The height the text takes wrapped at `width`, centred lines, never cut.
QRectF wrappedBounds(const QString& text, const QFont& font, qreal width) {
    // The height of 1e6 stands for no limit, so only the width makes the text wrap. Font, width
    // and flags must match those of the drawText calls in paintStack, or the measured height will
    // not fit the drawn lines.
    const QFontMetricsF metrics(font);
    return metrics.boundingRect(QRectF(0, 0, width, 1e6), Qt::AlignHCenter | Qt::TextWordWrap,
                                text);
}

}  // namespace

LumbraDropView::LumbraDropView(LumbraDropModel& model, Send send, Dismiss dismiss, QWidget* parent)
    : QWidget(parent), model_(model), send_(std::move(send)), dismiss_(std::move(dismiss)) {
    // Leaves the room around the glass transparent, where its shadow is painted.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    // update has several overloads; qOverload<> picks the one without arguments. The connection
    // ends with the view.
    connect(&model_, &LumbraDropModel::statusChanged, this, qOverload<>(&QWidget::update));
    Look::shared().watch(this);
}

QString LumbraDropView::hint() {
    return QStringLiteral(
        "Archivos, imágenes o enlaces. Ctrl+V manda lo que tienes copiado. Entra a la bandeja "
        "de repaso.");
}

QString LumbraDropView::symbol(const Status& status) {
    switch (status.kind) {
        case Status::Kind::idle:
            return QStringLiteral("tray.and.arrow.down");
        case Status::Kind::sending:
            return QStringLiteral("arrow.up.circle");
        case Status::Kind::done:
            return QStringLiteral("checkmark.circle");
        case Status::Kind::failed:
            return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

QString LumbraDropView::title(const Status& status) {
    switch (status.kind) {
        case Status::Kind::idle:
            return QStringLiteral("Suelta aquí para guardar en Lumbra");
        case Status::Kind::sending:
            return QStringLiteral("Guardando…");
        case Status::Kind::done:
            // Only a count of one has the singular wording: 3 gives "3 guardados en Lumbra", and 0
            // takes the plural too.
            return status.count == 1 ? QStringLiteral("Guardado en Lumbra")
                                     : QStringLiteral("%1 guardados en Lumbra").arg(status.count);
        case Status::Kind::failed:
            return QStringLiteral("No se pudo guardar");
    }
    return {};
}

// The failure message takes the place of the hint; in the other states the hint stays.
QString LumbraDropView::subtitle(const Status& status) {
    return status.kind == Status::Kind::failed ? status.message : hint();
}

// A null image, which is what Qt gives for data it cannot decode, yields none. Callers rely on
// that to go on to the text.
std::optional<QByteArray> LumbraDropView::pngOf(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
    return bytes;
}

// Tries addresses, then an image, then text, because one drag often offers the same thing in
// several forms. When there are addresses they decide alone, even if every file among them is left
// out.
QList<Lumbra::Item> LumbraDropView::items(const QMimeData& data) {
    // Each address is one dropped thing: a file by the file rule, which
    // may leave it out, or a link.
    const QList<QUrl> urls = data.hasUrls() ? data.urls() : QList<QUrl>();
    if (!urls.isEmpty()) {
        QList<Lumbra::Item> out;
        for (const QUrl& url : urls) {
            if (url.isLocalFile()) {
                if (std::optional<Lumbra::Item> item = Lumbra::fileItem(url.toLocalFile())) {
                    out.append(*item);
                }
            } else if (url.isValid() && !url.isEmpty()) {
                // The encoded form is plain ASCII, with blanks and accented letters as percent
                // codes.
                out.append(Lumbra::Item::link(QString::fromUtf8(url.toEncoded())));
            }
        }
        return out;
    }
    if (data.hasImage()) {
        // If the image data does not convert to a QImage, the cast gives a null one and the text
        // below gets its turn.
        if (std::optional<QByteArray> png = pngOf(qvariant_cast<QImage>(data.imageData()))) {
            return {Lumbra::Item::file(QStringLiteral("Soltado.png"), QStringLiteral("image/png"),
                                       *png)};
        }
    }
    // Dropped text goes exactly as it came, neither trimmed nor tested for being an address,
    // unlike pasted text in pasteboardItems.
    if (data.hasText()) return {Lumbra::Item::text(data.text())};
    return {};
}

void LumbraDropView::setTargeted(bool targeted) {
    // Repaints only on a real change.
    if (targeted_ == targeted) return;
    targeted_ = targeted;
    update();
}

QMargins LumbraDropView::shadowRoom() {
    return glass(true).shadowRoom();
}

// Inside a FloatingPanel the panel's own margins count, so the painted glass lines up with the
// window's frame. In any other window the full shadow room is assumed.
QMargins LumbraDropView::room() const {
    if (const auto* panel = qobject_cast<const FloatingPanel*>(window())) {
        return panel->shadowMargins();
    }
    return shadowRoom();
}

void LumbraDropView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Without the focus, Esc and Ctrl+V would not reach keyPressEvent.
    setFocus();
}

void LumbraDropView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // This leads to the controller's close, which hides the panel but deletes it later, so the
        // view and the event still exist for the lines that follow.
        if (dismiss_) dismiss_();
        event->accept();
        return;
    }
    // Exactly Ctrl: with Shift, Alt, Super or Caps Lock it is another key.
    const bool capsLock = Platform::current().input().modifierFlags() & ModifierFlag::capsLock;
    // The keypad flag is dropped so that it does not spoil the comparison with Ctrl. Qt's
    // modifiers do not include Caps Lock, which is why the platform is asked for it.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_V && mods == Qt::ControlModifier && !capsLock) {
        if (send_) send_(LumbraDropController::pasteboardItems());
        event->accept();
        return;
    }
    // Leaves other keys to the parent widget.
    event->ignore();
}

void LumbraDropView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* data = event->mimeData();
    // Looks only at the kinds on offer. Whether a file can be read or is too large is found out at
    // the drop, so an accepted drag may still give no items.
    if (!data || !(data->hasUrls() || data->hasImage() || data->hasText())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void LumbraDropView::dragLeaveEvent(QDragLeaveEvent* event) {
    QWidget::dragLeaveEvent(event);
    setTargeted(false);
}

void LumbraDropView::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the highlight has to be taken off here as well.
    setTargeted(false);
    // The drag's data lives as long as this event: read it now, and send
    // on a later turn, once the drop has been answered.
    QList<Lumbra::Item> dropped =
        event->mimeData() ? items(*event->mimeData()) : QList<Lumbra::Item>();
    event->acceptProposedAction();
    const QPointer<LumbraDropView> self(this);
    // The lambda is mutable so that the captured list can be moved on and not copied, file
    // contents included. The view may be gone by the time it runs, hence the weak pointer.
    Platform::current().loop().post([self, dropped = std::move(dropped)]() mutable {
        if (self && self->send_) self->send_(std::move(dropped));
    });
}

void LumbraDropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QMargins shadow = room();
    // The glass without its shadow room; everything below is placed relative to it.
    const QRectF area = QRectF(rect().marginsRemoved(shadow));
    const Look::Palette& palette = Look::shared().palette();
    glass(!shadow.isNull()).paint(p, area, [&] {
        // The dashed outline, stroked inside its edge.
        const qreal half = kOutlineWidth / 2;
        const QRectF outline = area.adjusted(kOutlineInset + half, kOutlineInset + half,
                                             -kOutlineInset - half, -kOutlineInset - half);
        QPen pen(targeted_ ? palette.glow : Theme::white(0.22), kOutlineWidth);
        // Qt measures dashes in pen widths, so the division gives dashes of 6 and gaps of 5 in the
        // painter's units.
        pen.setDashPattern({6 / kOutlineWidth, 5 / kOutlineWidth});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(continuousRoundedRect(outline, kOutlineRadius - half));
        paintStack(p, area.adjusted(kStackMargin, kStackMargin, -kStackMargin, -kStackMargin));
    });
}

// The symbol, the title and the line under it, centred as one block.
void LumbraDropView::paintStack(QPainter& p, const QRectF& area) const {
    const Status& status = model_.status();
    const qreal symbolSide = Symbols::side(kSymbolPoints);
    const QString titleText = title(status);
    const QString subtitleText = subtitle(status);
    const QRectF titleBox = wrappedBounds(titleText, titleFont(), area.width());
    const QRectF subtitleBox = wrappedBounds(subtitleText, subtitleFont(), area.width());
    const qreal height =
        symbolSide + kStackSpacing + titleBox.height() + kStackSpacing + subtitleBox.height();
    // Starts half the total height above the centre. The steps added to y below repeat the terms
    // of that sum, so a new row or a changed gap must go into both, or the block is no longer
    // centred.
    qreal y = area.center().y() - height / 2;

    const Look::Palette& palette = Look::shared().palette();
    Symbols::paint(p, QRectF(area.center().x() - symbolSide / 2, y, symbolSide, symbolSide),
                   symbol(status), kSymbolPoints,
                   targeted_ ? palette.glow : Theme::Ink::secondary());
    y += symbolSide + kStackSpacing;

    p.setFont(titleFont());
    p.setPen(Theme::Ink::primary());
    p.drawText(QRectF(area.x(), y, area.width(), titleBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, titleText);
    y += titleBox.height() + kStackSpacing;

    p.setFont(subtitleFont());
    p.setPen(Theme::Ink::tertiary());
    p.drawText(QRectF(area.x(), y, area.width(), subtitleBox.height()),
               Qt::AlignHCenter | Qt::TextWordWrap, subtitleText);
}

}  // namespace ordivo
