/*
 * Paints pictures of the status item and of the symbol set for the gallery. Each builder draws its
 * whole scene into an off-screen image at the device pixel ratio, working in points, and hands the
 * result to a widget that only copies it to the screen. The state string is compared inside the
 * builder, and the list at the end ties each builder to the states it is called with.
 */
#include "entry_views.h"

#include <QPainter>
#include <memory>

#include "app/entry/ordivo_app.h"
#include "app/entry/status_item.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

// A widget that shows pictures made once, when it is built.
class Picture : public QWidget {
  public:
    explicit Picture(QImage image) : image_(std::move(image)) {
        // Pixels divided by the ratio give the size in points: an image 1056 pixels wide at ratio
        // 2 makes a widget 528 wide.
        setFixedSize((QSizeF(image_.size()) / image_.devicePixelRatio()).toSize());
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QPointF(0, 0), image_); }

  private:
    QImage image_;
};

void caption(QPainter& p, const QRectF& r, const QString& text, const QColor& color) {
    p.setFont(Theme::font(10.5, QFont::Medium));
    p.setPen(color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text);
}

// The status item on a light and on a dark bar: the panel shown where the
// desktop has no tray, and the tray icon at 22 and 16 pixels.
QWidget* statusItem(const QString& state) {
    const bool trusted = state != QLatin1String("untrusted");
    const QString symbol = OrdivoApp::labelSymbol(trusted);
    StatusPanel panel;
    // Only "focus-block" puts a time beside the symbol; the other states pass an empty text.
    panel.setLabel(
        {symbol, state == QLatin1String("focus-block") ? QStringLiteral("24:59") : QString()});
    const QPixmap face = panel.grab();
    const qreal dpr = face.devicePixelRatio();
    const QSizeF size(420, 2 * 48);
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    // The ratio has to be set before the painter opens, so that everything below is measured in
    // points while the image holds size * dpr pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const struct {
        QColor bar, ink;
        QString name;
    } bars[] = {{QColor(236, 238, 242), QColor(60, 64, 72), QStringLiteral("barra clara")},
                {QColor(30, 32, 38), QColor(200, 204, 212), QStringLiteral("barra oscura")}};
    for (int i = 0; i < 2; ++i) {
        const QRectF bar(0, i * 48, size.width(), 40);
        p.fillRect(bar, bars[i].bar);
        caption(p, bar.adjusted(10, 0, 0, 0), bars[i].name, bars[i].ink);
        const QSizeF faceSize = QSizeF(face.size()) / dpr;
        p.drawPixmap(QPointF(120, bar.center().y() - faceSize.height() / 2), face);
        qreal x = 120 + faceSize.width() + 40;
        for (int pixels : {22, 16}) {
            const QImage icon = statusImage(symbol, pixels, dpr);
            p.drawImage(QPointF(x, bar.center().y() - pixels / 2.0), icon);
            caption(p, QRectF(x + pixels + 6, bar.top(), 60, bar.height()),
                    QStringLiteral("%1 px").arg(pixels), bars[i].ink);
            // The step covers the icon, a gap of 6, the caption's 60 and 4 to spare, so the
            // 16-pixel icon starts 92 points after the 22-pixel one.
            x += pixels + 70;
        }
    }
    // Painting ends before the image is handed over; copying an image with an open painter would
    // duplicate its pixels instead of sharing them.
    p.end();
    return new Picture(image);
}

// Every symbol beside its filled form, at menu-bar sizes and larger.
QWidget* symbolPairs(const QString&) {
    const auto pairs = Symbols::filledPairs();
    const int rowH = 40, nameW = 230;
    const QList<int> sizes = {16, 22, 32};
    const qreal dpr = 2;
    // Three sizes in two forms at 48 points each, after the name column: 230 + 288 + 10 = 528
    // points.
    const QSizeF size(nameW + sizes.size() * 2 * 48 + 10, pairs.size() * rowH);
    QImage image((size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    for (size_t i = 0; i < pairs.size(); ++i) {
        const qreal top = qreal(i) * rowH;
        caption(p, QRectF(6, top, nameW, rowH), pairs[i].first + QStringLiteral("  /  .fill"),
                Theme::Ink::secondary());
        qreal x = nameW;
        for (int pixels : sizes) {
            for (const QString& name : {pairs[i].first, pairs[i].second}) {
                // For the three sizes this gives 12.8, 17.6 and 25.6 points.
                const qreal points = pixels / 1.25;  // a glyph stands 1.25 times its points
                Symbols::paint(p, QRectF(x, top, 40, rowH), name, points, Theme::Ink::primary());
                x += 48;
            }
        }
    }
    p.end();
    return new Picture(image);
}

}  // namespace

// A state that its builder compares with must be spelled the same in both places; "trusted" is
// matched nowhere and is simply the default look.
std::vector<View> entryViews() {
    return {
        {QStringLiteral("status-item"),
         QStringLiteral("The status item: the panel without a tray, the tray icon at 22 and 16 px, "
                        "on a light and a dark bar"),
         {QStringLiteral("trusted"), QStringLiteral("untrusted"), QStringLiteral("focus-block")},
         statusItem},
        {QStringLiteral("symbol-pairs"),
         QStringLiteral("Each symbol beside its filled form at 16, 22 and 32 px"),
         {QStringLiteral("plain")},
         symbolPairs},
    };
}

}  // namespace ordivo::gallery
