#pragma once

#include <QColor>
#include <QGradientStops>
#include <QMargins>
#include <QRectF>
#include <functional>
#include <optional>

#include "style/painting.h"

class QPainter;

namespace ordivo {

// The three backgrounds every surface of the application takes. Each draws
// layers behind the content and layers over it, sized to the rectangle it is
// given, and never changes the content's layout. A widget paints
// `paintBehind`, then its content, then `paintOver`; `paint` does the three.
// Shadows fall outside the shape: leave them room inside the widget. The
// glass reads the user's glass setting and the accent while it paints, so a
// widget that paints it calls Look::shared().watch(this).

// The dark gradient under glass, from the top-left to the bottom-right
// corner, at an opacity factor (above 1 draws as 1).
QGradientStops glassBaseStops(double opacity);

// The glass slab of floating panels, bars, pills and round buttons.
struct BgGlass {
    Shape shape;
    std::optional<QColor> accentTint;
    bool shadow = false;

    // What lies under the content, decided by the opaque switch, the user's
    // glass setting and whether the window system blurs behind the glass.
    struct Base {
        double gradientOpacity = 0;  // the factor handed to the base gradient
        double tintOpacity = 0;      // the material's tint; 0 when opaque
        bool material = false;       // the translucent material is laid under it
    };
    // Without blur behind it (`blurred` false) the translucent glass covers
    // at least `unblurredCover` of what lies behind, whatever the glass
    // setting: unblurred text behind a panel would otherwise read through
    // its labels. At that cover black and white behind the glass differ by
    // less than 1.25:1 in contrast, while the panel's white ink keeps more
    // than 7:1 against the brightest of them.
    static constexpr double unblurredCover = 0.94;
    static Base base(double glass, bool opaque, bool blurred = true);
    struct ShadowLayer {
        QColor color;
        qreal blur;
        QPointF offset;
    };
    // The two shadows, in drawing order (both present, transparent when off).
    std::pair<ShadowLayer, ShadowLayer> shadows() const;
    // How far past the shape the shadows show, side by side: a layer fades
    // out one blur radius beyond the shape, moved by its offset. A window
    // that leaves less room cuts the shadow off in a hard-edged band.
    // None without a shadow.
    QMargins shadowRoom() const;
    QGradientStops rimStops() const;

    void paintBehind(QPainter& painter, const QRectF& rect) const;
    void paintOver(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect,
               const std::function<void()>& content = {}) const;
};

// The recessed well of fields, key caps and the segmented control.
struct BgWell {
    qreal radius = 0;

    void paintBehind(QPainter& painter, const QRectF& rect) const;
    void paintOver(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect,
               const std::function<void()>& content = {}) const;
};

// The faint raised card of rows and settings cards.
struct BgCard {
    qreal radius = 0;
    std::optional<QColor> tint;
    bool hovered = false;

    // The constants the hovered flag selects.
    struct Levels {
        double fillStart, fillEnd;  // white, top-left to bottom-right
        double tintGlow;            // the tint's radial glow
        double borderStart, borderMiddle;
    };
    Levels levels() const;
    QGradientStops borderStops() const;

    void paintBehind(QPainter& painter, const QRectF& rect) const;
    void paintOver(QPainter& painter, const QRectF& rect) const;
    void paint(QPainter& painter, const QRectF& rect,
               const std::function<void()>& content = {}) const;
};

}  // namespace ordivo
