/*
 * Builds the gallery's samples of the basic style pieces: controls, painted surfaces, symbols and
 * palettes. views() lists them, and each entry's builder turns a state string into a new widget.
 * Controls are real widgets put into a state by setters or by the synthetic events of hover() and
 * press(). Surfaces go through Canvas, which calls a stored function on every paint, long after
 * the builder has returned, so what that function captures has to be copied or outlive the widget.
 */
#include "views.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "style/backgrounds.h"
#include "style/glass_button.h"
#include "style/glass_segmented.h"
#include "style/look.h"
#include "style/mini_grid.h"
#include "style/ordivo_icon.h"
#include "style/section_label.h"
#include "style/symbols.h"
#include "style/theme.h"

namespace ordivo::gallery {

// Sends the enter event straight to the widget, so no real pointer is needed. sendEvent delivers
// before it returns, which is why the event can live on the stack.
void hover(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QEnterEvent enter(centre, widget->mapToGlobal(centre), widget->mapToGlobal(centre));
    QCoreApplication::sendEvent(widget, &enter);
}

// No release follows, so the widget is left in its pressed look.
void press(QWidget* widget) {
    const QPointF centre = QRectF(widget->rect()).center();
    QMouseEvent down(QEvent::MouseButtonPress, centre, widget->mapToGlobal(centre), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
}

namespace {

// A widget that paints with a callback: the surfaces of the gallery.
class Canvas : public QWidget {
  public:
    // The function is kept for the widget's whole life and runs again on each repaint, so it must
    // not rely on state left from the last one.
    Canvas(QSize size, std::function<void(QPainter&, QRectF)> paint) : paint_(std::move(paint)) {
        setFixedSize(size);
        Look::shared().watch(this);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paint_(painter, QRectF(rect()));
    }

  private:
    std::function<void(QPainter&, QRectF)> paint_;
};

// Adding an item to the layout makes it a child of the box, so deleting the box deletes the whole
// row. Items are centred vertically and keep their own heights.
QWidget* row(std::initializer_list<QWidget*> items, int spacing = 12) {
    auto* box = new QWidget;
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
    return box;
}

// Leaves its font and pen set on the painter, so a caller that draws afterwards has to set its
// own.
void text(QPainter& p, const QRectF& r, const QString& s, qreal points, QFont::Weight weight,
          const QColor& color, Qt::Alignment align = Qt::AlignCenter) {
    p.setFont(Theme::font(points, weight));
    p.setPen(color);
    p.drawText(r, int(align), s);
}

QWidget* modePicker(const QString& state) {
    auto* picker = new GlassSegmented;
    picker->setOptions({{0, QStringLiteral("Ventanas"), QStringLiteral("macwindow.on.rectangle")},
                        {1, QStringLiteral("Grid"), QStringLiteral("square.split.2x2")}});
    picker->setFixedWidth(270);
    // 7 is the key of no option, so neither cell is selected. "windows" and "pressed" both select
    // option 0.
    picker->setSelection(state == QLatin1String("none")
                             ? QVariant(7)
                             : QVariant(state == QLatin1String("grid") ? 1 : 0));
    // Presses the cell that is not selected, so the pressed look and the selected one appear side
    // by side.
    if (state == QLatin1String("pressed")) press(picker->cell(1));
    return picker;
}

// The state is matched by its parts: "disabled-hovered" starts with one word and ends with the
// other, so it gets both effects. "plain" matches nothing and leaves the button as built.
QWidget* button(bool prominent, const QString& state) {
    auto* b = prominent
                  ? new GlassButton({true}, QStringLiteral("Listo"), QStringLiteral("checkmark"))
                  : new GlassButton({false}, QStringLiteral("Plantilla"),
                                    QStringLiteral("rectangle.3.group"));
    if (state.startsWith(QLatin1String("disabled"))) b->setEnabled(false);
    if (state.endsWith(QLatin1String("hovered"))) hover(b);
    if (state == QLatin1String("pressed")) press(b);
    return b;
}

QWidget* iconButtons(const QString& state) {
    auto* left = new GlassButton(
        {false}, {}, QStringLiteral("arrow.left.and.right.righttriangle.left.righttriangle.right"));
    left->setToolTip(QStringLiteral("Espejo izquierda ↔ derecha"));
    auto* up = new GlassButton(
        {false}, {}, QStringLiteral("arrow.up.and.down.righttriangle.up.righttriangle.down"));
    up->setToolTip(QStringLiteral("Espejo arriba ↕ abajo"));
    auto* split = new GlassButton({false}, {}, QStringLiteral("rectangle.split.2x1"));
    auto* rows = new GlassButton({false}, {}, QStringLiteral("rectangle.split.1x2"));
    auto* merge = new GlassButton({false}, {}, QStringLiteral("rectangle.compress.vertical"));
    if (state == QLatin1String("hovered")) hover(left);
    // Disables the split and merge group alone; the two mirror buttons stay enabled beside it for
    // comparison.
    if (state == QLatin1String("disabled")) {
        for (auto* b : {split, rows, merge}) b->setEnabled(false);
    }
    // Two groups with 6 between their buttons and 10 between the groups.
    return row({row({left, up}, 6), row({split, rows, merge}, 6)}, 10);
}

// Slots are given as x, y, width and height in fractions of the screen. In "layout" the first
// takes the left half and the other two share the right half, one above the other. "empty" matches
// no branch, so the grid is shown without any slots being set.
QWidget* miniGrid(const QString& state) {
    auto* grid = new MiniGrid;
    grid->setFixedSize(200, 125);
    if (state == QLatin1String("layout")) {
        grid->setSlots({{QStringLiteral("a"), Rect(0, 0, 0.5, 1), true},
                        {QStringLiteral("b"), Rect(0.5, 0, 0.5, 0.5), true},
                        {QStringLiteral("c"), Rect(0.5, 0.5, 0.5, 0.5), false}});
    } else if (state == QLatin1String("three-columns")) {
        grid->setSlots({{QStringLiteral("a"), Rect(0, 0, 1.0 / 3, 1), false},
                        {QStringLiteral("b"), Rect(1.0 / 3, 0, 1.0 / 3, 1), true},
                        {QStringLiteral("c"), Rect(2.0 / 3, 0, 1.0 / 3, 1), false}});
    } else if (state == QLatin1String("thin-slot")) {
        // The second slot is a thousandth of the width, about 0.2 of a point in a grid 200 wide,
        // which tries a slot thinner than a pixel.
        grid->setSlots({{QStringLiteral("a"), Rect(0, 0, 0.999, 1), true},
                        {QStringLiteral("b"), Rect(0.999, 0, 0.001, 1), true}});
    }
    return grid;
}

QWidget* glassSurface(const QString& state) {
    // Searching for the words lets "tinted-shadow" switch on both.
    const bool tinted = state.contains(QLatin1String("tinted"));
    const bool shadow = state.contains(QLatin1String("shadow"));
    std::optional<QColor> tint;
    // The accent is read once here and copied into the three paint functions; without "tinted" the
    // optional stays empty.
    if (tinted) tint = Look::shared().palette().accent;
    // Each canvas leaves its shadow room to fade out.
    auto* slab = new Canvas(QSize(340, 200), [=](QPainter& p, QRectF r) {
        // Leaves a slab of 272 × 122 in the 340 × 200 canvas, with 34 at the sides, 12 above and
        // 66 below, where the shadow falls.
        const QRectF shape = r.adjusted(34, 12, -34, -66);
        BgGlass{Shape::roundedRect(22), tint, shadow}.paint(p, shape, [&] {
            text(p, shape.adjusted(20, 16, -20, -16), QStringLiteral("Ordivo"), 17, QFont::Bold,
                 Theme::Ink::primary(), Qt::AlignLeft | Qt::AlignTop);
            text(p, shape.adjusted(20, 44, -20, -16), QStringLiteral("Cristal sobre el escritorio"),
                 12, QFont::Medium, Theme::Ink::secondary(), Qt::AlignLeft | Qt::AlignTop);
        });
    });
    auto* pill = new Canvas(QSize(220, 130), [=](QPainter& p, QRectF r) {
        // The pill is 160 × 44, and with 12 above it 74 of the 130 points of height remain below.
        const QRectF shape(r.left() + 30, r.top() + 12, r.width() - 60, 44);
        BgGlass{Shape::capsule(), tint, shadow}.paint(p, shape, [&] {
            text(p, shape, QStringLiteral("Terminal"), 13, QFont::DemiBold, Theme::Ink::primary());
        });
    });
    auto* circle = new Canvas(QSize(120, 130), [=](QPainter& p, QRectF r) {
        // Half of 44 to each side of the middle: in a canvas 120 wide the circle runs from x 38 to
        // 82.
        const QRectF shape(r.center().x() - 22, r.top() + 12, 44, 44);
        BgGlass{Shape::circle(), tint, shadow}.paint(p, shape, [&] {
            Symbols::paint(p, shape, QStringLiteral("plus"), 14, Theme::Ink::primary());
        });
    });
    return row({slab, pill, circle}, 0);
}

QWidget* wellSurface(const QString&) {
    return new Canvas(QSize(320, 64), [](QPainter& p, QRectF r) {
        const QRectF field = r.adjusted(4, 12, -4, -12);
        BgWell{10}.paint(p, field, [&] {
            // The symbol takes x 10 to 32 of the field and the text starts at 38, which leaves 6
            // between them. The glow colour is read during the paint, so it follows the current
            // palette.
            Symbols::paint(p, QRectF(field.left() + 10, field.top(), 22, field.height()),
                           QStringLiteral("magnifyingglass"), 12, Look::shared().palette().glow);
            text(p, field.adjusted(38, 0, 0, 0), QStringLiteral("Buscar ventanas y apps"), 13,
                 QFont::Normal, Theme::Ink::tertiary(), Qt::AlignLeft | Qt::AlignVCenter);
        });
    });
}

QWidget* cardSurface(const QString& state) {
    // As with the glass, the words are searched for, so "tinted-hovered" sets both the tint and
    // the hover.
    const bool hovered = state.contains(QLatin1String("hovered"));
    std::optional<QColor> tint;
    if (state.contains(QLatin1String("tinted"))) tint = Look::shared().palette().accent;
    return new Canvas(QSize(340, 96), [=](QPainter& p, QRectF r) {
        // More room is left below the card than above, 18 against 6, so the card itself is 328 ×
        // 72.
        const QRectF card = r.adjusted(6, 6, -6, -18);
        BgCard{14, tint, hovered}.paint(p, card, [&] {
            Symbols::paint(p, QRectF(card.left() + 14, card.top(), 24, card.height()),
                           QStringLiteral("note.text"), 16, Theme::Ink::secondary());
            // The boxes of the two lines overlap, but each text is centred in its own: in a card
            // 72 high the title is centred at 28 and the second line at 48.
            text(p, card.adjusted(48, 14, -12, -30), QStringLiteral("Notas del proyecto"), 13,
                 QFont::DemiBold, Theme::Ink::primary(), Qt::AlignLeft | Qt::AlignVCenter);
            text(p, card.adjusted(48, 34, -12, -10), QStringLiteral("Editada hace 5 minutos"), 11,
                 QFont::Medium, Theme::Ink::tertiary(), Qt::AlignLeft | Qt::AlignVCenter);
        });
    });
}

QWidget* symbolSheet(const QString&) {
    // The paint function below keeps a reference to this table, not a copy, so the table has to
    // outlive the canvas.
    const auto& table = Symbols::table();
    const int columns = 4;
    const int cellW = 250, cellH = 34;
    // Rounds up to whole rows, counting one extra cell for the unknown name: 40 symbols would make
    // 41 cells, and 44 / 4 gives 11 rows.
    const int rows = int(table.size() + 1 + columns - 1) / columns;
    return new Canvas(QSize(columns * cellW, rows * cellH + 8), [=, &table](QPainter& p, QRectF) {
        // Runs one step past the table's end on purpose. That last step takes the made-up name and
        // never indexes the table.
        for (size_t i = 0; i <= table.size(); ++i) {
            const bool unknown = i == table.size();
            const QString name =
                unknown ? QStringLiteral("no.such.symbol") : QString::fromLatin1(table[i].name);
            // Cells fill row by row: index 5 is column 1 of row 1, at x 250 and y 34.
            const QRectF cell(qreal(int(i) % columns * cellW), qreal(int(i) / columns * cellH),
                              cellW, cellH);
            Symbols::paint(p, QRectF(cell.left() + 4, cell.top(), 26, cellH), name, 15,
                           unknown ? Theme::warning() : Theme::Ink::primary());
            QFont f = Theme::font(10.5, QFont::Medium);
            p.setFont(f);
            p.setPen(unknown ? Theme::warning() : Theme::Ink::secondary());
            // Cut to 208 points, just inside the 210 the name is drawn in. Cutting in the middle
            // keeps both ends of a dotted name readable.
            const QString shown = QFontMetricsF(f).elidedText(name, Qt::ElideMiddle, cellW - 42);
            p.drawText(cell.adjusted(36, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    });
}

QWidget* paletteSheet(const QString&) {
    const auto& palettes = Look::palettes();
    // The canvas is sized for six palettes, each with a card of 110 and a gap of 8. The loop
    // follows the list, though: a seventh card would start at 712, past the canvas's 708, so a
    // longer list needs a wider canvas here.
    return new Canvas(QSize(6 * 118, 132), [&palettes](QPainter& p, QRectF) {
        for (size_t i = 0; i < palettes.size(); ++i) {
            const auto& entry = palettes[i];
            const QRectF cell(qreal(i) * 118 + 4, 4, 110, 124);
            BgCard{12, entry.palette.accent, false}.paint(p, cell, [&] {
                const QRectF swatch(cell.left() + 12, cell.top() + 12, cell.width() - 24, 40);
                // Each swatch is drawn from its own entry's palette, so it does not change with
                // the palette in use.
                p.fillPath(continuousRoundedRect(swatch, 10),
                           Theme::accentGradient(swatch, entry.palette));
                const QColor dots[] = {entry.palette.glow, entry.palette.accent,
                                       entry.palette.edge};
                for (int d = 0; d < 3; ++d) {
                    p.setPen(Qt::NoPen);
                    p.setBrush(dots[d]);
                    // The centres fall at 30, 55 and 80, so the middle dot sits in the centre of a
                    // card 110 wide.
                    p.drawEllipse(QPointF(cell.left() + 30 + d * 25, cell.top() + 68), 7, 7);
                }
                text(p, QRectF(cell.left(), cell.top() + 82, cell.width(), 20), entry.name, 12,
                     QFont::DemiBold, Theme::Ink::primary());
                text(p, QRectF(cell.left(), cell.top() + 100, cell.width(), 16), entry.id, 10,
                     QFont::Medium, Theme::Ink::tertiary());
            });
        }
    });
}

QWidget* labelSample(const QString&) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SectionLabel(QStringLiteral("Modo de edición")));
    // Reuses the builder of the "segmented" view in its "windows" state, so the label sits above
    // the same picker.
    layout->addWidget(modePicker(QStringLiteral("windows")));
    return box;
}

QWidget* iconSample(const QString&) {
    return row({new OrdivoIcon(32), new OrdivoIcon(64), new OrdivoIcon(128)}, 28);
}

}  // namespace

// The list is built on the first call and kept until the program ends, so references to it stay
// valid. It holds builders and not widgets: nothing is created until one is called, and each call
// makes a new widget. The state strings have to agree with the ones the builders compare, since an
// unknown one gives the default look without an error. The button entries use lambdas because
// button() also needs to know whether it is prominent.
const std::vector<View>& views() {
    static const std::vector<View> all = {
        {QStringLiteral("section-label"),
         QStringLiteral("SectionLabel over a picker"),
         {QStringLiteral("plain")},
         labelSample},
        {QStringLiteral("segmented"),
         QStringLiteral("GlassSegmented: the edit mode picker"),
         {QStringLiteral("windows"), QStringLiteral("grid"), QStringLiteral("none"),
          QStringLiteral("pressed")},
         modePicker},
        {QStringLiteral("button-plain"),
         QStringLiteral("GlassButtonStyle(prominent: false)"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("pressed"),
          QStringLiteral("disabled")},
         [](const QString& s) { return button(false, s); }},
        {QStringLiteral("button-prominent"),
         QStringLiteral("GlassButtonStyle(prominent: true)"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("pressed"),
          QStringLiteral("disabled"), QStringLiteral("disabled-hovered")},
         [](const QString& s) { return button(true, s); }},
        {QStringLiteral("button-icons"),
         QStringLiteral("Icon-only glass buttons (mirror, split, merge)"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("disabled")},
         iconButtons},
        {QStringLiteral("mini-grid"),
         QStringLiteral("MiniGrid of a screen layout"),
         {QStringLiteral("layout"), QStringLiteral("three-columns"), QStringLiteral("thin-slot"),
          QStringLiteral("empty")},
         miniGrid},
        {QStringLiteral("ordivo-icon"),
         QStringLiteral("OrdivoIcon at 32, 64 and 128"),
         {QStringLiteral("plain")},
         iconSample},
        {QStringLiteral("glass"),
         QStringLiteral("bgGlass: rounded rectangle, capsule, circle"),
         {QStringLiteral("plain"), QStringLiteral("tinted"), QStringLiteral("shadow"),
          QStringLiteral("tinted-shadow")},
         glassSurface},
        {QStringLiteral("well"),
         QStringLiteral("bgWell behind a search field"),
         {QStringLiteral("plain")},
         wellSurface},
        {QStringLiteral("card"),
         QStringLiteral("bgCard"),
         {QStringLiteral("plain"), QStringLiteral("hovered"), QStringLiteral("tinted"),
          QStringLiteral("tinted-hovered")},
         cardSurface},
        {QStringLiteral("palettes"),
         QStringLiteral("The six accent palettes"),
         {QStringLiteral("plain")},
         paletteSheet},
        {QStringLiteral("symbols"),
         QStringLiteral("Every symbol name and its glyph; the last is an unknown name"),
         {QStringLiteral("plain")},
         symbolSheet},
    };
    return all;
}

}  // namespace ordivo::gallery
