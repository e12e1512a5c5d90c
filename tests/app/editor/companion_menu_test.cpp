/*
 * Checks the control that opens and closes companions at a slot, first as a widget with its menu
 * and then through CompanionMenuModel alone. Menu choices, clicks and close() act on the one
 * AppState of the fixture. The results are read back through current() or layoutOf(), which return
 * copies, so a layout taken earlier does not show later changes.
 */
#include <QMenu>
#include <QTest>

#include "app/editor/companion_menu.h"
#include "app/editor/companion_menu_model.h"
#include "controls_fixture.h"
#include "style/glass_menu.h"

namespace ordivo::test {
namespace {

// A plain slot offers ten items, five in the slot and five beside it, in
// the order of the companion kinds; a choice docks the companion.
TEST_F(ControlsTest, CompanionMenuOffersTenItemsInOrder) {
    CompanionMenu control(*state, slotID(0));
    EXPECT_EQ(control.model().glyph(), QStringLiteral("plus"));
    EXPECT_EQ(control.toolTip(),
              QStringLiteral("Terminal, notas, tareas o capturas: en esta casilla o a su derecha"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Abrir franja"));

    // Separators carry the group headings, so they get a dash and go into the same list as the
    // choices; one comparison then covers texts, grouping and order.
    QStringList shown;
    QList<QAction*> items;
    for (QAction* a : control.menu()->actions()) {
        shown << (a->isSeparator() ? QStringLiteral("— ") : QString()) + a->text();
        if (!a->isSeparator()) items << a;
    }
    const QString kinds[] = {QStringLiteral("Terminal"), QStringLiteral("Notas"),
                             QStringLiteral("Tareas"), QStringLiteral("Capturas"),
                             QStringLiteral("Ventanas")};
    QStringList expected{QStringLiteral("— En esta casilla")};
    for (const QString& k : kinds) expected << k;
    expected << QStringLiteral("— A la derecha (80 / 20)");
    for (const QString& k : kinds) expected << k;
    EXPECT_EQ(shown, expected);

    // Headings are not in items: 0 to 4 fill the slot, 5 to 9 dock beside it, and 2 is the third
    // kind.
    items.at(5 + 2)->trigger();  // tasks, beside the slot
    ASSERT_EQ(current().slots.size(), 3);
    EXPECT_EQ(current().companion(slotID(0))->companion, Companion::tasks);
    EXPECT_EQ(control.model().glyph(), QStringLiteral("xmark"));
    EXPECT_EQ(control.toolTip(), QStringLiteral("Cerrar la franja"));
    EXPECT_EQ(control.accessibleName(), QStringLiteral("Cerrar franja"));
    // Now a click closes it.
    QTest::mouseClick(&control, Qt::LeftButton);
    EXPECT_EQ(current().slots.size(), 2);
    EXPECT_EQ(control.model().glyph(), QStringLiteral("plus"));
}

TEST_F(ControlsTest, CompanionCloseFollowsEveryLayoutOfTheWorkspace) {
    const QUuid parent = slotID(0), other = slotID(1);
    const QUuid filled = layoutOf(screenB()).slots.at(0).id;
    // The order matters: `side` below is copied after fillSlot, so writing it back keeps the
    // filled slot.
    state->openCompanion(Companion::terminal, parent);
    const QUuid docked = current().companion(parent)->id;
    state->fillSlot(Companion::notes, filled);
    // A companion docked on `other` from the second screen's layout.
    ScreenLayout side = layoutOf(screenB());
    Slot far = Slot::fresh(Rect(0.8, 0, 0.2, 1));
    far.companionOf = other;
    far.companion = Companion::windows;
    side.slots.append(far);
    state->setLayout(side, false);

    // A slot with a companion docked to it offers to close the strip, while a slot that itself
    // holds a companion offers to be emptied. The last case needs a look beyond the slot's own
    // layout, as its companion is stored with the second screen.
    const struct {
        const char* what;
        QUuid slot;
        QString help;
    } cases[] = {{"parent", parent, QStringLiteral("Cerrar la franja")},
                 {"docked companion", docked, QStringLiteral("Vaciar la casilla")},
                 {"filled slot", filled, QStringLiteral("Vaciar la casilla")},
                 {"docked from another screen", other, QStringLiteral("Cerrar la franja")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CompanionMenuModel model(*state, c.slot);
        EXPECT_TRUE(model.isOpen());
        EXPECT_EQ(model.glyph(), QStringLiteral("xmark"));
        EXPECT_EQ(model.helpText(), c.help);
    }

    // Closing through either id removes the same companion.
    for (bool byParent : {true, false}) {
        SCOPED_TRACE(byParent);
        // The first round closes the terminal docked above, so the second has to open a new
        // companion before it can close one by its own id.
        if (!current().companion(parent)) state->openCompanion(Companion::notes, parent);
        const QUuid id = byParent ? parent : current().companion(parent)->id;
        CompanionMenuModel(*state, id).close();
        EXPECT_FALSE(current().companion(parent));
        EXPECT_FALSE(CompanionMenuModel(*state, parent).isOpen());
    }
}

}  // namespace
}  // namespace ordivo::test
