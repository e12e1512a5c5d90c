/*
 * Gives a QMenu its own look through a proxy style, while QMenu itself still handles layout, keys
 * and mouse. The style measures rows in sizeFromContents and paints them in drawItem; the two must
 * agree on fonts, paddings and icon size, or a text would not fit its row. It holds no state and
 * asks the menu for the icon size through iconSizeOf. On each show the window is either left whole
 * for the compositor, with a request for blur, or cut to the slab's outline.
 */
#include "style/glass_menu.h"

#include <QCoreApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QShowEvent>
#include <QStyleOptionMenuItem>

#include "platform/platform.h"
#include "style/backgrounds.h"
#include "style/look.h"
#include "style/theme.h"

namespace ordivo {

namespace {

constexpr qreal kItemPoints = 13;
constexpr qreal kSectionPoints = 11;
constexpr int kItemHeight = 30;
constexpr int kSectionHeight = 26;
// Odd, so that the line drawn at the centre falls on whole units: in a row from 0 to 9 the centre
// is 4.5 and the line covers 4 to 5.
constexpr int kSeparatorHeight = 9;
constexpr int kSidePadding = 10;  // inside an item, left and right
constexpr int kIconGap = 9;

QFont itemFont() {
    return Theme::font(kItemPoints, QFont::Medium);
}

QFont sectionFont() {
    return Theme::font(kSectionPoints, QFont::DemiBold);
}

// Falls back to 18 by 18, the default of GlassMenu, when the widget is null or some other class;
// qobject_cast accepts null.
QSize iconSizeOf(const QWidget* widget) {
    const auto* menu = qobject_cast<const GlassMenu*>(widget);
    return menu ? menu->iconSize() : QSize(18, 18);
}

// Draws the menu's slab and items; everything else is the base style's.
class GlassMenuStyle : public QProxyStyle {
  public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        switch (metric) {
            case PM_MenuPanelWidth:
            case PM_MenuDesktopFrameWidth:
                return 0;
            case PM_MenuHMargin:
            case PM_MenuVMargin:
                return GlassMenu::padding;
            case PM_SmallIconSize:
                return iconSizeOf(widget).width();
            default:
                return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Without this hint QMenu turns a titled section into a plain separator, and its text
        // never reaches the code below.
        if (hint == SH_Menu_SupportsSections) return 1;
        if (hint == SH_Menu_FlashTriggeredItem) return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (type != CT_MenuItem || !item)
            return QProxyStyle::sizeFromContents(type, option, size, widget);
        if (item->menuItemType == QStyleOptionMenuItem::Separator) {
            // The width of 1 keeps a separator from widening the menu; the other rows decide how
            // wide it gets.
            if (item->text.isEmpty()) return QSize(1, kSeparatorHeight);
            const QFontMetricsF m(sectionFont());
            return QSize(int(std::ceil(m.horizontalAdvance(item->text))) + 2 * kSidePadding,
                         kSectionHeight);
        }
        const QSize icon = iconSizeOf(widget);
        const QFontMetricsF m(itemFont());
        const int text = int(std::ceil(m.horizontalAdvance(item->text.section(u'\t', 0, 0))));
        // With an 18 by 18 icon and a text 60 wide this gives 20 + 18 + 9 + 60 + 12 = 119 wide and
        // max(30, 26) = 30 high. An icon 40 high makes the row 48 high.
        return QSize(2 * kSidePadding + icon.width() + kIconGap + text + 12,
                     std::max(kItemHeight, icon.height() + 8));
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameMenu) return;
        if (element == PE_PanelMenu) {
            painter->setRenderHint(QPainter::Antialiasing);
            BgGlass{Shape::roundedRect(GlassMenu::radius), std::nullopt, false}.paint(
                *painter, QRectF(option->rect));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuEmptyArea) return;
        if (element != CE_MenuItem || !item) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // drawItem changes font, pen and opacity and returns early for separators, so the
        // painter's state is saved and restored out here.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        drawItem(*item, *painter, iconSizeOf(widget), widget);
        painter->restore();
    }

  private:
    static void drawItem(const QStyleOptionMenuItem& item, QPainter& p, QSize iconSize,
                         const QWidget* widget) {
        const QRectF r(item.rect);
        if (item.menuItemType == QStyleOptionMenuItem::Separator) {
            if (item.text.isEmpty()) {
                p.fillRect(QRectF(r.left() + kSidePadding, r.center().y() - 0.5,
                                  r.width() - 2 * kSidePadding, 1),
                           Theme::white(0.10));
                return;
            }
            p.setFont(sectionFont());
            p.setPen(Theme::Ink::tertiary());
            p.drawText(r.adjusted(kSidePadding, 4, -kSidePadding, 0),
                       Qt::AlignLeft | Qt::AlignVCenter, item.text);
            return;
        }
        const bool enabled = item.state & State_Enabled;
        // A disabled item gets no highlight even when it is the current one; its opacity below
        // holds for both icon and text.
        const bool selected = enabled && (item.state & State_Selected);
        if (!enabled) p.setOpacity(0.4);
        if (selected) {
            const QRectF highlight = r.adjusted(0, 1, 0, -1);
            p.fillPath(continuousRoundedRect(highlight, GlassMenu::itemRadius),
                       Theme::accentGradient(highlight));
        }
        QRectF iconBox(r.left() + kSidePadding, r.center().y() - iconSize.height() / 2.0,
                       iconSize.width(), iconSize.height());
        if (!item.icon.isNull()) {
            const qreal dpr = widget ? widget->devicePixelRatioF() : 1;
            const QPixmap pm = item.icon.pixmap(iconSize, dpr);
            // QIcon keeps the aspect, so the pixmap can be smaller than asked for, and its size is
            // in device pixels: 80 by 40 at a ratio of 2 is shown 40 by 20, centred in the icon
            // box.
            const QSizeF shown = QSizeF(pm.size()) / pm.devicePixelRatio();
            p.drawPixmap(
                QRectF(iconBox.center() - QPointF(shown.width(), shown.height()) / 2, shown), pm,
                QRectF(pm.rect()));
        }
        p.setFont(itemFont());
        p.setPen(Theme::Ink::primary());
        // QMenu puts the shortcut after a tab. Only the part before it is drawn, as only that part
        // was measured. With an 18 wide icon the text starts at 10 + 18 + 9 = 37.
        p.drawText(r.adjusted(iconBox.right() - r.left() + kIconGap, 0, -kSidePadding, 0),
                   Qt::AlignLeft | Qt::AlignVCenter, item.text.section(u'\t', 0, 0));
    }
};

}  // namespace

GlassMenu::GlassMenu(QWidget* parent) : QMenu(parent) {
    auto* style = new GlassMenuStyle;
    // setStyle does not take ownership, so the menu becomes the parent and deletes the style.
    style->setParent(this);
    setStyle(style);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowFlag(Qt::NoDropShadowWindowHint);
    setFont(itemFont());
    Look::shared().watch(this);
}

void GlassMenu::setIconSize(QSize size) {
    iconSize_ = size;
    // The item sizes are measured again on the next show.
    QEvent change(QEvent::StyleChange);
    QCoreApplication::sendEvent(this, &change);
}

void GlassMenu::showEvent(QShowEvent* event) {
    // Where nothing blends translucent windows with the desktop, the corners
    // outside the slab would show black: cut the window to the slab.
    if (Platform::current().compositor().composited()) {
        // A mask left from an earlier show without compositing would still cut the window.
        clearMask();
        requestBlurBehindPanel(winId());
    } else {
        const QPainterPath slab = Shape::roundedRect(radius).path(QRectF(rect()));
        setMask(QRegion(slab.toFillPolygon().toPolygon()));
    }
    QMenu::showEvent(event);
}

}  // namespace ordivo
