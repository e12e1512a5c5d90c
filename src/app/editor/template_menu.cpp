/*
 * Builds a button whose menu lists the grid templates, each with a picture rendered once, at
 * construction, from a temporary MiniGrid. Choosing an item passes its template to GridTools with
 * the screen held at that moment, so a later setScreen redirects the choices without rebuilding
 * the menu.
 */
#include "app/editor/template_menu.h"

#include <QPainter>

#include "app/editor/grid_tools.h"
#include "style/glass_menu.h"
#include "style/mini_grid.h"

namespace ordivo {

namespace {

// A miniature of the template's slots at a 16:10 screen's proportions.
constexpr QSize kMiniature(40, 25);

QIcon miniature(const QList<Rect>& rects, qreal devicePixelRatio) {
    MiniGrid grid;
    grid.setFixedSize(kMiniature);
    std::vector<MiniGrid::Slot> slots;
    for (qsizetype i = 0; i < rects.size(); ++i)
        slots.push_back({QString::number(i), rects[i], false});
    grid.setSlots(std::move(slots));
    // The pixmap is sized in device pixels but painted in logical ones: at ratio 2 it has 80 by 50
    // pixels for a 40 by 25 picture.
    QPixmap picture(kMiniature * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    picture.fill(Qt::transparent);
    grid.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return QIcon(picture);
}

}  // namespace

TemplateMenu::TemplateMenu(AppState& state, const Screen& screen, QWidget* parent)
    : GlassButton({false}, QStringLiteral("Plantilla"), QStringLiteral("rectangle.3.group"),
                  parent),
      state_(state),
      screen_(screen),
      menu_(new GlassMenu(this)) {
    setToolTip(
        QStringLiteral("Cada plantilla recuerda sus medidas. Elegir la que ya está la devuelve a "
                       "sus medidas originales."));
    menu_->setIconSize(kMiniature);
    // Ratios of 1 and 1.5 are raised to 2; 3 is kept.
    const qreal dpr = std::max<qreal>(2, devicePixelRatioF());
    for (const GridTools::TemplateItem& item : GridTools::templateItems()) {
        QAction* action = menu_->addAction(miniature(item.rects, dpr), item.title);
        const GridTemplate chosen = item.gridTemplate;
        connect(action, &QAction::triggered, this,
                [this, chosen] { GridTools::applyTemplate(state_, screen_, chosen); });
    }
    setMenu(menu_);
}

}  // namespace ordivo
