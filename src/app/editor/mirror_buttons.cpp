/*
 * Builds a fixed-size row of two icon buttons, each of which mirrors the current screen's layout
 * through GridTools when clicked. The connections are made once, in the constructor.
 */
#include "app/editor/mirror_buttons.h"

#include <QHBoxLayout>

#include "app/editor/grid_tools.h"
#include "style/glass_button.h"

namespace ordivo {

MirrorButtons::MirrorButtons(AppState& state, const Screen& screen, QWidget* parent)
    : QWidget(parent),
      state_(state),
      screen_(screen),
      leftRight_(new GlassButton(
          {false}, {},
          QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"))),
      upDown_(new GlassButton(
          {false}, {}, QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"))) {
    // The layout is installed on this widget, so addWidget makes the buttons its children and they
    // are deleted with it.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    const struct {
        GlassButton* button;
        const char* help;
        ScreenLayout::Axis axis;
    } buttons[] = {{leftRight_, "Espejo izquierda ↔ derecha", ScreenLayout::Axis::vertical},
                   {upDown_, "Espejo arriba ↕ abajo", ScreenLayout::Axis::horizontal}};
    for (const auto& b : buttons) {
        b.button->setToolTip(QString::fromUtf8(b.help));
        row->addWidget(b.button, 0, Qt::AlignVCenter);
        // Copied because the table is gone once the constructor returns. The screen is instead
        // read through `this` at the click, so setScreen needs no reconnecting.
        const ScreenLayout::Axis axis = b.axis;
        connect(b.button, &QAbstractButton::clicked, this,
                [this, axis] { GridTools::mirror(state_, screen_, axis); });
    }
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

}  // namespace ordivo
