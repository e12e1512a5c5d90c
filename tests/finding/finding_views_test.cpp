/*
 * Drives the palette, its rows and the window grid as widgets, without their controllers. Each
 * test fills an input or options value with callbacks that only record what happened, sends keys
 * and clicks through Qt's test helpers, and compares the records with what the view shows. The key
 * tests go through the search field, which also steers the selection in the list or grid below it.
 * Views are shown and exposed before they receive any input, because focus and layout depend on
 * it.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include "finding/palette_row.h"
#include "finding/palette_view.h"
#include "finding/window_card.h"
#include "finding/window_grid.h"
#include "platform/sim/sim_platform.h"

using namespace ordivo;

namespace {

// Builds an entry that appends its title to ran when it runs. The title is copied into the
// callback but the list is held by reference, so ran has to outlive every entry made with it.
PaletteAction entry(const QString& title, QStringList& ran) {
    PaletteAction action;
    action.title = title;
    action.symbol = QStringLiteral("macwindow");
    action.run = [&ran, title] { ran << title; };
    return action;
}

// A picture of one colour, so that a single pixel is enough to recognise it.
QImage solid(QColor color) {
    QImage image(60, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

}  // namespace

// Keys and clicks reach the palette through its search field and its list.
TEST(PaletteViewTest, KeysAndClicksDriveTheList) {
    sim::SimPlatform platform;
    QStringList ran;
    int dismissed = 0;
    PaletteViewModel::Input input;
    input.actions = {entry(QStringLiteral("Acomodar ventanas"), ran),
                     entry(QStringLiteral("Diseñar el grid"), ran)};
    input.windows = {entry(QStringLiteral("Descargas"), ran)};
    input.apps = {entry(QStringLiteral("Safari"), ran)};
    // The callback only counts and leaves the view open, so one view can serve for Return, a click
    // and Escape in turn.
    input.dismiss = [&] { ++dismissed; };
    PaletteView view(input);
    view.resize(view.sizeHint());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_TRUE(view.searchField()->hasFocus());

    // Down, Down, Up takes the selection from 0 to 1, 2 and back to 1. That leaves it off the
    // first row, so the reset to 0 after typing can be seen.
    QTest::keyClick(view.searchField(), Qt::Key_Down);
    QTest::keyClick(view.searchField(), Qt::Key_Down);
    QTest::keyClick(view.searchField(), Qt::Key_Up);
    EXPECT_EQ(view.model().selected(), 1);
    QTest::keyClicks(view.searchField(), QStringLiteral("d"));
    EXPECT_EQ(view.model().selected(), 0);
    // Descargas, then Acomodar ventanas and Diseñar el grid.
    EXPECT_EQ(view.model().filtered().size(), 3);
    // One Down from row 0 reaches row 1 of the filtered list, which is Acomodar ventanas. Running
    // an entry also dismisses the palette, hence the first count.
    QTest::keyClick(view.searchField(), Qt::Key_Down);
    QTest::keyClick(view.searchField(), Qt::Key_Return);
    EXPECT_EQ(ran, QStringList{QStringLiteral("Acomodar ventanas")});
    EXPECT_EQ(dismissed, 1);

    // Row 0 is still Descargas because the query has not changed. The click runs it and dismisses
    // for the second time.
    QTest::mouseClick(view.listSurface(), Qt::LeftButton, {}, view.rowRect(0).center());
    EXPECT_EQ(ran.last(), QStringLiteral("Descargas"));
    // Escape brings the third dismissal but runs nothing, so ran keeps its two titles.
    QTest::keyClick(view.searchField(), Qt::Key_Escape);
    EXPECT_EQ(dismissed, 3);
    EXPECT_EQ(ran.size(), 2);
}

// An entry with an application shows that application's icon where other
// entries show their symbol square.
TEST(PaletteViewTest, ApplicationIconReplacesTheSymbol) {
    sim::SimPlatform platform;
    const QIcon red(QPixmap::fromImage(solid(Qt::red)));
    // The red icon is handed to paint() both times, so only the entry's application path decides
    // whether it is drawn.
    for (const bool withApp : {true, false}) {
        PaletteAction action;
        action.title = QStringLiteral("Safari");
        action.symbol = QStringLiteral("app");
        if (withApp) action.appPath = QStringLiteral("/apps/safari.desktop");
        QImage image(400, 42, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter p(&image);
        const QRectF row(0, 0, 400, 42);
        PaletteRow(action, false).paint(p, row, red);
        p.end();
        // A point just inside the corner of the icon's rectangle: the red picture covers it, while
        // the symbol square leaves some other colour there.
        const QPoint corner = PaletteRow::iconRect(row).topLeft().toPoint() + QPoint(3, 3);
        EXPECT_EQ(image.pixelColor(corner) == QColor(Qt::red), withApp);
    }
}

TEST(WindowGridTest, CardsFollowTheQueryAndPickTheirWindow) {
    sim::SimPlatform platform;
    QList<std::uint32_t> picked;
    int escapes = 0;
    WindowGrid::Options options;
    options.minCardWidth = 170;
    options.callbacks.onPick = [&](const WindowIndex::Item& item) { picked << item.id; };
    options.callbacks.onEscape = [&] { ++escapes; };
    WindowGrid grid(options);
    grid.resize(560, 500);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Until the first setWindows() the label says that windows are being looked for, which differs
    // from the text for a query without matches further down.
    EXPECT_TRUE(grid.emptyLabel()->isVisible());
    EXPECT_EQ(grid.emptyLabel()->text(), QStringLiteral("Buscando ventanas…"));

    QList<WindowIndex::Item> items;
    for (std::uint32_t id = 1; id <= 6; ++id) {
        WindowIndex::Item item;
        item.id = id;
        item.title = QStringLiteral("Ventana %1").arg(id);
        // Odd ids belong to Safari and even ones to Editor, so the query below keeps exactly 2, 4
        // and 6.
        item.appName = id % 2 ? QStringLiteral("Safari") : QStringLiteral("Editor");
        items << item;
    }
    // Only window 2 has a picture, yet all six get a card: a missing picture does not hold a
    // window back.
    grid.setWindows(items, {{2, solid(Qt::blue)}});
    ASSERT_EQ(grid.cards().size(), 6);
    EXPECT_FALSE(grid.emptyLabel()->isVisible());
    // 560 points hold three columns of at least 170: the fourth card opens row two.
    EXPECT_EQ(WindowGrid::columns(560, 170), 3);
    EXPECT_EQ(grid.cards()[3]->x(), 0);
    EXPECT_GT(grid.cards()[3]->y(), grid.cards()[0]->y());
    EXPECT_TRUE(grid.cards()[0]->selected());

    // No title contains the word, so these matches come from the application's name.
    QTest::keyClicks(grid.searchField(), QStringLiteral("editor"));
    ASSERT_EQ(grid.cards().size(), 3);
    QTest::keyClick(grid.searchField(), Qt::Key_Down);
    EXPECT_TRUE(grid.cards()[1]->selected());
    EXPECT_FALSE(grid.cards()[0]->selected());
    // The cards are now 2, 4 and 6. Return picks the selected second one, id 4, and the click
    // picks the third, id 6, whatever the selection is.
    QTest::keyClick(grid.searchField(), Qt::Key_Return);
    QTest::mouseClick(grid.cards()[2], Qt::LeftButton);
    EXPECT_EQ(picked, (QList<std::uint32_t>{4, 6}));
    QTest::keyClick(grid.searchField(), Qt::Key_Escape);
    EXPECT_EQ(escapes, 1);

    // Escape called its callback but left the query alone, so the new letter makes it editorx,
    // which matches nothing.
    QTest::keyClicks(grid.searchField(), QStringLiteral("x"));
    EXPECT_TRUE(grid.cards().isEmpty());
    EXPECT_EQ(grid.emptyLabel()->text(), QStringLiteral("Nada con «editorx»"));
}

// The grid scrolls to the selected card when the selection or the query
// changes, never because new pictures or windows came in.
TEST(WindowGridTest, ScrollsForTheSelectionNotForNewPictures) {
    sim::SimPlatform platform;
    WindowGrid grid({});
    grid.resize(560, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QList<WindowIndex::Item> items;
    for (std::uint32_t id = 1; id <= 30; ++id) {
        WindowIndex::Item item;
        item.id = id;
        item.title = QStringLiteral("Ventana %1").arg(id);
        items << item;
    }
    grid.setWindows(items, {});
    QScrollBar* bar = grid.findChild<QScrollArea*>()->verticalScrollBar();
    // Runs the grid's own glide to its end, as if its time had passed.
    const auto glideEnds = [&grid] {
        // Only animations owned directly by the grid are moved on, not those of widgets inside it.
        // Calling this also where no scrolling is expected matters: a glide started by mistake
        // would otherwise still sit near its first value and pass unnoticed.
        for (auto* a : grid.findChildren<QVariantAnimation*>(Qt::FindDirectChildrenOnly)) {
            if (a->state() == QAbstractAnimation::Running) a->setCurrentTime(a->duration());
        }
    };
    // Makes sure there is a long way to scroll, so that staying at the end and going to the
    // selection cannot look alike.
    ASSERT_GT(bar->maximum(), 1000);
    bar->setValue(bar->maximum());  // the wheel took the reader to the end

    // The selected card is still the first, far above the visible part. Scrolling to it on new
    // pictures would take the bar away from its end.
    grid.setWindows(items, {{1, solid(Qt::blue)}, {30, solid(Qt::red)}});
    glideEnds();
    EXPECT_EQ(bar->value(), bar->maximum());
    // The last window goes away. The bar is compared with its maximum at that moment, so the check
    // holds whether or not the range became shorter.
    grid.setWindows(items.mid(0, 29), {});
    glideEnds();
    EXPECT_EQ(bar->value(), bar->maximum());

    QTest::keyClick(grid.searchField(), Qt::Key_Down);
    glideEnds();
    EXPECT_TRUE(grid.cards()[1]->selected());
    // Coming from below, the grid scrolls just until the card's top edge meets the top of the
    // visible part.
    EXPECT_EQ(bar->value(), grid.cards()[1]->geometry().top());
    bar->setValue(bar->maximum());
    // Every title contains this word, so no card drops out. The change of query alone selects the
    // first card again and scrolls back to 0.
    QTest::keyClicks(grid.searchField(), QStringLiteral("Ventana"));
    glideEnds();
    EXPECT_EQ(bar->value(), 0);
}

// The search field's hint reads whole beside the chip of a slot, however
// long a screen's usual name; what the user types is at the row's size.
TEST(PaletteViewTest, ThePlaceholderFitsBesideTheContext) {
    sim::SimPlatform platform;
    PaletteViewModel::Input input;
    // A slot number of two digits and a long screen name make a wide chip, which leaves little
    // room for the hint.
    input.context = QStringLiteral("Casilla 12 · Pantalla integrada");
    PaletteView view(input);
    view.resize(view.sizeHint());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QLineEdit* field = view.searchField();
    EXPECT_EQ(field->placeholderText(), QStringLiteral("Busca una ventana, una app o una acción"));
    // QLineEdit keeps 2 points on each side of its text.
    EXPECT_LE(QFontMetrics(field->font()).horizontalAdvance(field->placeholderText()),
              field->contentsRect().width() - 4)
        << field->placeholderText().toStdString();
    // The hint is set smaller than typed text. pixelSize() gives -1 for a font sized in points, so
    // these comparisons rely on the field's font being sized in pixels.
    const int hintSize = field->font().pixelSize();
    QTest::keyClicks(field, QStringLiteral("safari"));
    EXPECT_GT(field->font().pixelSize(), hintSize);
    // Emptying the field brings the hint back, and its smaller size with it.
    field->clear();
    EXPECT_EQ(field->font().pixelSize(), hintSize);
}
