/*
 * Draws a model of a strip screen, three windows wider together than the viewport, and a still of
 * the curtain that slides over it. StripScreen paints the desktop and the windows itself at a
 * fixed offset and lays real StripArrow widgets on top. The curtain state instead feeds painted
 * pictures to a real StripCurtain, moves it to a point of its slide and keeps a grab of it. Both
 * paths share the same sizes, paintDesktop and paintWindow, so they show the same scene.
 */
#include "strip_views.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/panels/app_icons.h"
#include "app/panels/floating_panel.h"
#include "engine/strip_arrow.h"
#include "engine/strip_curtain.h"
#include "engine/strip_scroll.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

namespace {

// A small strip screen: 960 × 540 points, three windows of 470 points with
// a gap of 8, viewport 944 wide; the largest offset is 478.
constexpr QSizeF kScreen(960, 540);
// Serves both as the space between windows and as the margin around the viewport.
constexpr double kGap = 8;
constexpr double kWidth = 470;
// The content is 3 × 470 + 2 × 8 = 1426 wide and the viewport 960 − 16 = 944, which leaves 482 to
// scroll. At that offset the third window ends flush with the viewport's right edge.
constexpr double kMax = 3 * kWidth + 2 * kGap - (kScreen.width() - 2 * kGap);
const QColor kWindowColors[] = {QColor(54, 96, 170), QColor(150, 72, 120), QColor(62, 130, 96)};
const char* const kTitles[] = {"main.c — editor", "Inicio — navegador", "Notas"};

void paintDesktop(QPainter& p, const QRectF& r) {
    QLinearGradient sky(r.topLeft(), r.bottomRight());
    sky.setColorAt(0, QColor(30, 40, 70));
    sky.setColorAt(1, QColor(60, 30, 70));
    p.fillRect(r, sky);
}

// A window as an application would draw it: a title bar and some lines.
void paintWindow(QPainter& p, const QRectF& r, int i) {
    QPainterPath shape;
    shape.addRoundedRect(r, 10, 10);
    // The save and restore pair hands the painter back with the caller's clip, pen, brush and
    // font.
    p.save();
    p.setClipPath(shape);
    p.fillRect(r, QColor(236, 238, 242));
    p.fillRect(QRectF(r.x(), r.y(), r.width(), 30), kWindowColors[i % 3]);
    p.setPen(Qt::white);
    p.setFont(Theme::font(12, QFont::DemiBold));
    p.drawText(QRectF(r.x() + 14, r.y(), r.width() - 28, 30), Qt::AlignVCenter,
               QString::fromUtf8(kTitles[i % 3]));
    p.setPen(Qt::NoPen);
    for (int line = 0; line < 12; ++line) {
        // Line lengths vary by a fixed rule, so each render is the same: 35 % to 85 % of the width
        // less 40. For window 0, 430 usable points give 150.5, 258 and 365.5 for the first three
        // lines.
        const double w = (0.35 + 0.5 * ((line * 7 + i * 3) % 5) / 4.0) * (r.width() - 40);
        p.setBrush(QColor(180, 186, 198));
        p.drawRoundedRect(QRectF(r.x() + 20, r.y() + 50 + line * 22, w, 8), 4, 4);
    }
    p.restore();
}

// Painted at two pixels per point: a height of 524 gives 940 × 1048 pixels, while the painter
// still works in points thanks to the device pixel ratio.
QImage windowPicture(int i, double height) {
    QImage image(QSize(int(kWidth * 2), int(height * 2)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    // A new QImage holds undefined pixels, and paintWindow leaves the corners outside its rounded
    // shape untouched, so they must be cleared.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintWindow(p, QRectF(0, 0, kWidth, height), i);
    return image;
}

// Needs no clearing, as the gradient covers the whole picture.
QImage desktopPicture(const QSizeF& size) {
    QImage image((size * 2).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter p(&image);
    paintDesktop(p, QRectF(QPointF(0, 0), size));
    return image;
}

// The screen at an offset, with the arrows the strip shows there.
class StripScreen final : public QWidget {
  public:
    StripScreen(double offset, bool hoverRight) : offset_(offset) {
        setFixedSize(kScreen.toSize());
        // The strip's own rule decides which arrows show at this offset; both are built either way
        // and the other is hidden.
        const StripScroll::Arrows shown = StripScroll::arrows(offset, kMax);
        const double y = kScreen.height() / 2 - StripArrow::side / 2;
        // The arrows are child widgets, so Qt paints them after this widget's paintEvent, over the
        // windows.
        auto* left = new StripArrow(-1, {}, this);
        left->setGeometry(6, int(y), StripArrow::side, StripArrow::side);
        left->setVisible(shown.left);
        auto* right = new StripArrow(+1, {}, this);
        right->setGeometry(int(kScreen.width()) - StripArrow::side - 6, int(y), StripArrow::side,
                           StripArrow::side);
        right->setVisible(shown.right);
        if (hoverRight) right->setHovered(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        paintDesktop(p, r);
        const QRectF viewport = r.adjusted(kGap, kGap, -kGap, -kGap);
        p.setClipRect(viewport);
        for (int i = 0; i < 3; ++i) {
            // At offset 240 the windows start at −232, 246 and 724, so the first and the third are
            // cut by the screen's edges.
            const double x = viewport.x() + i * (kWidth + kGap) - offset_;
            paintWindow(p, QRectF(x, viewport.y(), kWidth, viewport.height()), i);
        }
    }

  private:
    double offset_;
};

// A picture of widgets that are not children of the stage.
class Picture final : public QWidget {
  public:
    explicit Picture(QPixmap pixmap) : pixmap_(std::move(pixmap)) {
        // A pixmap's size is in device pixels; dividing by its ratio gives the widget size in
        // points, so 1888 pixels at ratio 2 become 944.
        setFixedSize((QSizeF(pixmap_.size()) / pixmap_.devicePixelRatio()).toSize());
    }

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawPixmap(0, 0, pixmap_); }

  private:
    QPixmap pixmap_;
};

// The curtain 0.12 s into a slide from the start to the end: pictures of
// two windows, an icon tile for the third that was never pictured.
QWidget* curtainMidSlide() {
    const QSizeF size = kScreen - QSizeF(2 * kGap, 2 * kGap);
    QList<StripCurtain::Item> items;
    for (int i = 0; i < 3; ++i) {
        StripCurtain::Item item{i * (kWidth + kGap), kWidth, {}, {}};
        // The third item keeps a null image and has just its icon to show.
        if (i < 2) item.image = windowPicture(i, size.height());
        item.icon = AppIcons::icon(QStringLiteral("com.example.notes"));
        items.append(item);
    }
    StripCurtain curtain(Rect(0, 0, size.width(), size.height()), items, desktopPicture(size), 0);
    // Takes the position 0.12 s into the slide directly, so the still does not depend on a running
    // animation.
    curtain.setOffset(StripCurtain::slidePosition(0, kMax, 0.12));
    QWidget* view = curtain.panel().contentView();
    // The view is sized by hand because the panel is never shown here. The curtain is a local that
    // ends with this function, so what is returned is a grabbed copy and not the view itself.
    view->resize(size.toSize());
    return new Picture(view->grab());
}

}  // namespace

std::vector<View> stripViews() {
    return {{QStringLiteral("strip"),
             QStringLiteral("A strip screen with its arrows, and the curtain mid-slide"),
             {QStringLiteral("start"), QStringLiteral("middle-hovered"), QStringLiteral("end"),
              QStringLiteral("curtain-mid-slide")},
             [](const QString& state) -> QWidget* {
                 if (state == QLatin1String("curtain-mid-slide")) return curtainMidSlide();
                 if (state == QLatin1String("end")) return new StripScreen(kMax, false);
                 // 240 is about half of the 482 points there are to scroll.
                 if (state == QLatin1String("middle-hovered")) return new StripScreen(240, true);
                 return new StripScreen(0, false);
             }}};
}

}  // namespace ordivo::gallery
