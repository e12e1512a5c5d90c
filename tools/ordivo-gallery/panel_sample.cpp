/*
 * Builds a floating panel that holds a sample toolbar, with its controls as real widgets and its
 * title, symbol and hint painted by hand. The state's prefix chooses the grid tools or the window
 * hint, and its suffix can put the last button under the pointer. The bar leaves blank stretches
 * in its layout exactly where the painting will go, so the constructor's measures and paintEvent
 * have to agree. The panel decides how much room the shadow gets, and the bar reads that back on
 * each resize and paint.
 */
#include "panel_sample.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/panels/floating_panel.h"
#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/look.h"
#include "style/symbols.h"
#include "style/theme.h"
#include "views.h"

namespace ordivo::gallery {

namespace {

// Room for the bar's shadow inside the panel: the sides and the bottom leave
// the blur space to fade out. The panel takes it away where nothing blends
// translucent windows with the desktop.
constexpr int kSide = 28, kTop = 10, kBottom = 46;
const QMargins kShadowRoom(kSide, kTop, kSide, kBottom);
// Between the capsule's edge and the controls.
const QMargins kInside(12 + 6, 10, 12, 10);

// The capsule is the widget's rectangle less the shadow room, and the controls sit inside it by
// kInside. Both the layout and the painting start from these margins, so changing one side alone
// shifts the text against the buttons.
class Bar : public QWidget {
  public:
    explicit Bar(bool grid) {
        Look::shared().watch(this);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(kShadowRoom + kInside);
        // Blank room for what paintEvent draws first: 22 for the symbol, 8 of gap, the name's
        // width, and 10 in place of the missing layout spacing.
        layout->setSpacing(10);
        // Spacer items take no layout spacing beside them: add it by hand.
        layout->addSpacing(22 + 8 + screenNameWidth() + 10);
        auto* strip = new GlassButton({false}, QStringLiteral("Cinta"),
                                      QStringLiteral("rectangle.split.3x1"));
        strip->setToolTip(
            QStringLiteral("Convertir este monitor en cinta: ventanas en fila, sin achicarse"));
        layout->addWidget(strip);
        auto* picker = new GlassSegmented;
        picker->setOptions(
            {{0, QStringLiteral("Ventanas"), QStringLiteral("macwindow.on.rectangle")},
             {1, QStringLiteral("Grid"), QStringLiteral("square.split.2x2")}});
        picker->setSelection(grid ? 1 : 0);
        picker->setFixedWidth(270);
        layout->addWidget(picker);
        if (grid) {
            auto* tools = new QHBoxLayout;
            tools->setSpacing(6);
            tools->addWidget(new GlassButton({false}, QStringLiteral("Plantilla"),
                                             QStringLiteral("rectangle.3.group")));
            for (const char* name :
                 {"arrow.left.and.right.righttriangle.left.righttriangle.right",
                  "arrow.up.and.down.righttriangle.up.righttriangle.down", "rectangle.split.2x1",
                  "rectangle.split.1x2", "rectangle.compress.vertical"}) {
                tools->addWidget(new GlassButton({false}, {}, QString::fromLatin1(name)));
            }
            layout->addLayout(tools);
        } else {
            // The hint is painted and not a label, so the layout has to be told its width. It must
            // be measured in the font paintEvent uses, and the 24 extra cover the 10 points of gap
            // before it and some air after.
            hint_ = QStringLiteral(
                "Arrastra una ventana sobre una casilla · en Grid: franjas y plantillas");
            layout->addSpacing(
                int(QFontMetricsF(Theme::font(12, QFont::Medium)).horizontalAdvance(hint_)) + 24);
        }
        // Takes up the spare width, which keeps the last button at the right end when the panel is
        // wider than the hint.
        layout->addStretch();
        auto* done = new GlassButton({true}, QStringLiteral("Listo"), QStringLiteral("checkmark"));
        layout->addWidget(done);
        done_ = done;
        picker_ = picker;
    }

    GlassButton* done_ = nullptr;
    GlassSegmented* picker_ = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override {
        // The constructor had no panel to ask and assumed the full shadow room. Once hosted, the
        // panel may leave less, so the margins are set again to keep the controls inside the
        // painted capsule.
        layout()->setContentsMargins(room() + kInside);
        QWidget::resizeEvent(event);
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QMargins shadowRoom = room();
        const QRectF capsule = QRectF(rect().marginsRemoved(shadowRoom));
        // The last value is true while some shadow room is left; with all four margins at zero it
        // is false.
        const BgGlass glass{Shape::capsule(), Look::shared().palette().accent,
                            !shadowRoom.isNull()};
        glass.paint(p, capsule, [&] {
            // Starts 18 points in, the same as kInside's left margin, so the symbol falls on the
            // blank room kept by the constructor.
            const QRectF symbol(capsule.left() + 18, capsule.top(), 22, capsule.height());
            Symbols::paint(p, symbol, QStringLiteral("display"), 13, Look::shared().palette().glow);
            p.setFont(Theme::font(13, QFont::DemiBold));
            p.setPen(Theme::Ink::primary());
            p.drawText(QRectF(symbol.right() + 8, capsule.top(), 200, capsule.height()),
                       Qt::AlignLeft | Qt::AlignVCenter, screenName());
            if (!hint_.isEmpty()) {
                // The hint follows the picker's laid-out position, so it moves with the control
                // and needs no fixed offset.
                const QRectF after(picker_->geometry());
                p.setFont(Theme::font(12, QFont::Medium));
                p.setPen(Theme::Ink::tertiary());
                p.drawText(QRectF(after.right() + 10, capsule.top(), 600, capsule.height()),
                           Qt::AlignLeft | Qt::AlignVCenter, hint_);
            }
        });
    }

  private:
    // The room the panel leaves for the shadow now.
    QMargins room() const {
        // The window is the bar itself until a panel hosts it; the cast then gives null and the
        // full room is used.
        const auto* panel = qobject_cast<const FloatingPanel*>(window());
        return panel ? panel->shadowMargins() : kShadowRoom;
    }

    static QString screenName() { return QStringLiteral("Monitor integrado"); }
    // The conversion to int drops the fraction, and the 2 makes up for it: 120.7 becomes 122. The
    // font must stay the one paintEvent sets for the name.
    static int screenNameWidth() {
        return int(QFontMetricsF(Theme::font(13, QFont::DemiBold))
                       .horizontalAdvance(screenName())) +
               2;
    }
    // Empty in the grid state, which is how paintEvent knows to skip it.
    QString hint_;
};

}  // namespace

// Prefix and suffix are read apart from each other, so "grid-hovered" would give the grid tools
// and the hovered button together.
FloatingPanel* makePanelSample(const QString& state) {
    auto* bar = new Bar(state.startsWith(QLatin1String("grid")));
    // The hint already counts the shadow room, since the constructor put it in the margins, so the
    // panel is big enough for capsule and shadow.
    const QSize size = bar->sizeHint();
    auto* panel = new FloatingPanel(Rect(100, 40, size.width(), size.height()),
                                    QStringLiteral("Barra Monitor integrado"), 4,
                                    FloatingPanel::allDesktopsBehavior);
    // Set before the bar goes in, so a resize while it is being hosted already reads these
    // margins.
    panel->setShadowMargins(kShadowRoom);
    panel->setContentView(new FirstMouseHostingView(bar));
    if (state.endsWith(QLatin1String("hovered"))) hover(bar->done_);
    return panel;
}

}  // namespace ordivo::gallery
