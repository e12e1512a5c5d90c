// The workspaces card on the simulated desktop: renaming while typing, the
// switch, the default star, delete and duplicate, the saved applications,
// the stale layouts and "Limpiar", and the hot key caps.
#include <QApplication>
#include <QLabel>

#include "app/model/workspace_store.h"
#include "settings/settings_controls.h"
#include "settings/slot_apps_editor.h"
#include "settings/workspace_actions_editor.h"
#include "settings/workspaces_card.h"
#include "settings_fixture.h"
#include "style/glass_button.h"
#include "style/key_caps.h"
#include "style/theme.h"

namespace ordivo::test {
namespace {

using SavedApp = WorkspacesCardModel::SavedApp;

// Puts the card over a launched state. Tests act on the card's widgets and then compare three
// places: the rows, the library in the state and the workspace file.
class WorkspacesCardTest : public SettingsTest {
  protected:
    std::unique_ptr<WorkspacesCard> card;
    // The library as it was before the test acted. Its ids stay usable for comparison after rows
    // have been deleted or moved.
    WorkspaceLibrary seeded;

    // Builds one inner list of application ids per workspace, here with a single application in
    // each. Seeding comes before launchState(), which starts from what was seeded.
    void open(int workspaces = 2) {
        QList<QStringList> apps;
        for (int i = 0; i < workspaces; ++i) apps.append({QStringLiteral("org.example.editor")});
        seeded = seed(apps);
        launchState();
        show();
    }
    // Kept apart from open() for tests that install applications or alter the library before the
    // state is launched.
    void show() {
        card = std::make_unique<WorkspacesCard>(*state);
        card->resize(560, 400);
        card->show();
    }
    void TearDown() override {
        // The card was built on *state, so it is destroyed before the base fixture tears down.
        card.reset();
        SettingsTest::TearDown();
    }
    // Gives a null pointer for an index past the end.
    WorkspaceRow* row(int index) const { return card->rows().value(index); }
    // Refers into the live library, so call it again after each action instead of holding on to
    // the reference.
    const Workspace& stored(int index) const { return state->library().items[index]; }
    // The library as written to the workspace file.
    WorkspaceLibrary onDisk() const { return WorkspaceStore::load(); }
};

TEST_F(WorkspacesCardTest, TheNameIsSavedTrimmedWhileTypingAndAnEmptiedFieldKeepsIt) {
    open();
    QLineEdit* field = row(0)->nameField()->edit();
    EXPECT_EQ(field->text(), QStringLiteral("W1"));
    field->selectAll();
    // The first blank replaces the whole selected name, leaving a field that trims to nothing.
    // That must not be saved; the name changes from "W1" once a letter follows, and ends as
    // "Corr".
    QTest::keyClicks(field, QStringLiteral("  Corr"));
    EXPECT_EQ(stored(0).name, QStringLiteral("Corr"));
    // These keys continue where the last ones stopped. Had a save written the trimmed name back,
    // the leading blanks would be gone from the field.
    QTest::keyClicks(field, QStringLiteral("eo "));
    EXPECT_EQ(stored(0).name, QStringLiteral("Correo"));
    EXPECT_EQ(onDisk().items[0].name, QStringLiteral("Correo"));
    // The field keeps what was typed, blanks included, through the saves.
    EXPECT_EQ(field->text(), QStringLiteral("  Correo "));

    field->selectAll();
    // Backspace empties the selected text and Return confirms it. The stored name survives both,
    // and it is not put back into the field.
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(stored(0).name, QStringLiteral("Correo"));
    EXPECT_EQ(stored(1).name, QStringLiteral("W2"));
}

// Names are stored on one line and at most 60 characters long; in captions
// a long run without spaces may break anywhere.
TEST(WorkspaceNamesTest, StoredFoldedAndBoundedShownBreakable) {
    // With the emoji this makes 60 characters but 61 UTF-16 units, as the emoji takes two. The
    // limit must therefore count characters and not cut the pair in half.
    const QString x59(59, u'x');
    const QString emoji = QString::fromUtf8("\U0001F680");
    const struct {
        QString typed;
        QString stored;
        // Empty when there is nothing to save, either because the typed text folds to the stored
        // name or because only blanks are left.
        std::optional<QString> name;
    } cases[] = {
        {QStringLiteral("  Trabajo "), QStringLiteral("W1"), QStringLiteral("Trabajo")},
        {QStringLiteral("Tra\tbajo\nfino\u2028x\u0007"), QString(),
         QStringLiteral("Tra bajo fino x")},
        {QString(61, u'x'), QString(), QString(60, u'x')},
        {x59 + emoji + QStringLiteral("y"), QString(), x59 + emoji},
        {QStringLiteral("Trabajo"), QStringLiteral("Trabajo"), std::nullopt},
        {QStringLiteral(" \n\t\r"), QStringLiteral("W1"), std::nullopt},
    };
    // Tab, newline and the U+2028 line separator each become one space, and the control character
    // at the end leaves nothing behind. A row of 61 letters is cut to 60.
    for (const auto& c : cases) {
        EXPECT_EQ(WorkspacesCardModel::renamed(c.typed, c.stored), c.name) << c.typed.toStdString();
    }

    EXPECT_EQ(WorkspacesCardModel::breakableName(QStringLiteral("Mi espacio")),
              QStringLiteral("Mi espacio"));
    // The run of 20 letters and an emoji has 21 characters and so 20 gaps, each taking one
    // zero-width space (U+200B). Short words such as those of "Mi espacio" get none.
    const QString runs =
        WorkspacesCardModel::breakableName(QStringLiteral("a ") + QString(20, u'W') + emoji);
    EXPECT_EQ(runs.count(QChar(0x200B)), 20);
    // remove() changes the string it is called on, hence the copy. Without the break marks the
    // text has to be the one passed in.
    EXPECT_EQ(QString(runs).remove(QChar(0x200B)),
              QStringLiteral("a ") + QString(20, u'W') + emoji);
    // The emoji's two units must stay together: a mark between them would break the character.
    EXPECT_TRUE(runs.endsWith(emoji));
}

// Tab reaches every control of a row, the symbol buttons too, and the one
// that has the keyboard shows it.
TEST_F(WorkspacesCardTest, TabReachesEveryControlOfARowAndShowsWhere) {
    open(2);
    card->activateWindow();
    QCoreApplication::processEvents();
    // Without an active window there may be no focus widget, and the key clicks below would have
    // no target.
    ASSERT_TRUE(card->isActiveWindow());
    row(0)->nameField()->edit()->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> reached;
    // The order of the stops is not checked; eight steps just have to pass the three controls
    // named below. The focus widget is fetched anew each time because Tab moves it.
    for (int i = 0; i < 8; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.insert(QApplication::focusWidget());
    }
    EXPECT_TRUE(reached.contains(row(0)->star()));
    EXPECT_TRUE(reached.contains(row(0)->deleteButton()));
    EXPECT_TRUE(reached.contains(row(0)->actionsButton()));

    PlainSymbolButton* star = row(0)->star();
    star->setFocus(Qt::TabFocusReason);
    // The same button is drawn once with the focus and once after it has moved away, so a
    // difference between the images comes from the focus mark.
    const QImage focused = star->grab().toImage();
    row(0)->nameField()->edit()->setFocus(Qt::TabFocusReason);
    EXPECT_NE(star->grab().toImage(), focused) << "the ring goes with the keyboard";
}

TEST_F(WorkspacesCardTest, TheActiveRowShowsItsMarkAndTheOthersSwitch) {
    open(3);
    for (int i = 0; i < 3; ++i) {
        // The seeded library starts with its first workspace active. A row shows either the mark
        // or the switch button, not both.
        EXPECT_EQ(shown(row(i)->activeMark()), i == 0) << i;
        EXPECT_EQ(shown(row(i)->switchButton()), i != 0) << i;
    }
    press(row(2)->switchButton());
    EXPECT_EQ(state->library().activeID, seeded.items[2].id);
    EXPECT_TRUE(shown(row(2)->activeMark()));
    EXPECT_TRUE(shown(row(0)->switchButton()));
}

TEST_F(WorkspacesCardTest, TheStarMarksTheDefaultAndStaysOnIt) {
    open();
    EXPECT_EQ(row(0)->star()->symbol(), QStringLiteral("star.fill"));
    EXPECT_EQ(row(0)->star()->color(), Theme::warning());
    EXPECT_EQ(row(1)->star()->symbol(), QStringLiteral("star"));
    EXPECT_EQ(row(1)->star()->toolTip(), QStringLiteral("Cargar este al iniciar el equipo"));
    // The second press lands on the row that is already the default. It must change nothing, so
    // the star does not work as an on and off toggle.
    press(row(1)->star());
    press(row(1)->star());
    EXPECT_EQ(state->library().defaultID, seeded.items[1].id);
    EXPECT_EQ(onDisk().defaultID, seeded.items[1].id);
    EXPECT_EQ(row(0)->star()->symbol(), QStringLiteral("star"));
    EXPECT_EQ(row(1)->star()->symbol(), QStringLiteral("star.fill"));
    EXPECT_EQ(row(1)->star()->toolTip(), QStringLiteral("Es el que carga al iniciar el equipo"));
}

TEST_F(WorkspacesCardTest, DeletingTheActiveRowActivatesTheFirstOtherAndLastRowKeepsNoTrash) {
    open(3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(shown(row(i)->deleteButton()));
    // A row keeps what its user opened while rows above it go.
    press(row(2)->actionsButton());
    // The row's index falls from 2 to 1 once the first row goes, so it is looked up by id
    // afterwards.
    const QUuid third = seeded.items[2].id;
    press(row(0)->deleteButton());
    // Carries out pending deleteLater() calls, so that no removed row lingers into the checks
    // below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(card->rows().size(), 2);
    // The first workspace was both active and default, and the next one has to take over both
    // roles.
    EXPECT_EQ(state->library().activeID, seeded.items[1].id);
    EXPECT_EQ(state->library().defaultID, seeded.items[1].id);
    EXPECT_TRUE(shown(row(0)->activeMark()));
    EXPECT_TRUE(card->row(third)->showActions());
    // Row numbers start at 1, so the row now at index 1 shows 2.
    EXPECT_EQ(card->row(third)->number(), 2);

    press(row(1)->deleteButton());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(card->rows().size(), 1);
    // With one workspace left the delete button disappears, which keeps the library from becoming
    // empty.
    EXPECT_FALSE(shown(row(0)->deleteButton()));
}

TEST_F(WorkspacesCardTest, NewFromTheCurrentAppendsAnActiveCopyWithoutASaveDate) {
    open(3);
    press(card->newButton());
    ASSERT_EQ(card->rows().size(), 4);
    // With three workspaces present, the copy goes to the end and carries the number 4 in its
    // name.
    EXPECT_EQ(stored(3).name, QStringLiteral("Espacio 4"));
    EXPECT_EQ(state->library().activeID, stored(3).id);
    EXPECT_EQ(row(3)->nameField()->edit()->text(), QStringLiteral("Espacio 4"));
    EXPECT_TRUE(shown(row(3)->activeMark()));
    // The copy has no save date yet, so the label falls back to its text for undated workspaces.
    EXPECT_EQ(row(3)->savedDate()->text(),
              QStringLiteral("Sin fecha de guardado todavía: se anota con el próximo cambio."));
}

// Only Ctrl+Alt+1 to 9 exist: a workspace past the ninth shows no key cap.
TEST_F(WorkspacesCardTest, OnlyTheFirstNineRowsShowTheirHotKey) {
    // Numbers count from 1. 1 and 9 are the ends of the range that has keys, while 0 and 10 lie
    // just outside it and yield an empty list.
    const struct {
        int number;
        QStringList caps;
    } cases[] = {{1, {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("1")}},
                 {9, {QStringLiteral("⌃"), QStringLiteral("⌥"), QStringLiteral("9")}},
                 {10, {}},
                 {12, {}},
                 {0, {}}};
    for (const auto& c : cases)
        EXPECT_EQ(WorkspacesCardModel::hotKeyCaps(c.number), c.caps) << c.number;
    // Ten workspaces give one row past the limit: index 8 is the ninth and index 9 the tenth.
    open(10);
    EXPECT_TRUE(shown(row(8)->keyCaps()));
    // The spoken label spells out the symbols on the caps as Ctrl and Alt.
    EXPECT_EQ(KeyCaps::accessibilityLabel(row(8)->keyCaps()->keys()),
              QStringLiteral("Atajo Ctrl Alt 9"));
    EXPECT_FALSE(shown(row(9)->keyCaps()));
}

TEST_F(WorkspacesCardTest, TheActionsButtonCountsTheActionsInTheGlowColour) {
    open();
    GlassButton* button = row(0)->actionsButton();
    EXPECT_EQ(button->text(), QStringLiteral("Acciones"));
    // No value means the button keeps its normal label colour; the glow is set once there are
    // actions to count.
    EXPECT_FALSE(button->labelColor().has_value());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Qué lanzar al entrar a este espacio"));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Acciones al entrar a W1"));
    // Both actions have an empty value and count all the same. They are set through the state, so
    // the button has to follow the library and not its own editor.
    state->setActions({WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::url, {}},
                       WorkspaceAction{QUuid::createUuid(), WorkspaceAction::Kind::command, {}}},
                      seeded.items[0].id);
    EXPECT_EQ(button->text(), QStringLiteral("Acciones · 2"));
    EXPECT_EQ(button->labelColor(), Look::shared().palette().glow);
    // A change in the number of actions must not unfold the row; that takes the press below.
    EXPECT_FALSE(row(0)->showActions());
    press(button);
    ASSERT_NE(row(0)->actionsEditor(), nullptr);
    EXPECT_EQ(row(0)->actionsEditor()->rows().size(), 2);
}

TEST_F(WorkspacesCardTest, SavedAppsCountOnlyInstalledAppsAndOpenTheEditor) {
    // The applications are installed before the state and the card are built. "org.example.gone"
    // is left out on purpose, so it is saved but not installed.
    install(QStringLiteral("org.example.mail"), QStringLiteral("/apps/Correo.desktop"));
    install(QStringLiteral("org.example.chat"), QStringLiteral("/apps/Charla.desktop"));
    seeded = seed({{QStringLiteral("org.example.mail"), QStringLiteral("org.example.chat"),
                    QStringLiteral("org.example.gone")},
                   {QStringLiteral("org.example.gone")}});
    launchState();
    show();

    // Three identifiers are saved, but the header counts the two that are installed.
    EXPECT_EQ(row(0)->savedHeader()->text(),
              QStringLiteral("2 apps guardadas · se abren al entrar a este espacio"));
    // Charla comes before Correo although the mail application was seeded first, so the strip does
    // not keep the saved order.
    EXPECT_EQ(
        row(0)->iconStrip()->apps(),
        (QList<SavedApp>{{QStringLiteral("org.example.chat"),
                          QStringLiteral("/apps/Charla.desktop"), QStringLiteral("Charla")},
                         {QStringLiteral("org.example.mail"),
                          QStringLiteral("/apps/Correo.desktop"), QStringLiteral("Correo")}}));
    EXPECT_TRUE(shown(row(0)->iconStrip()));
    // Editing swaps the icon strip for the slot editor, and the same button then offers to finish.
    press(row(0)->editButton());
    EXPECT_EQ(row(0)->editButton()->text(), QStringLiteral("Listo"));
    EXPECT_TRUE(shown(row(0)->slotEditor()));
    EXPECT_FALSE(shown(row(0)->iconStrip()));
    // The editor lists the missing application too, under its identifier.
    EXPECT_EQ(row(0)->slotEditor()->flows().size(), 3);

    // The only application saved here is missing, so the row reads as if nothing were saved and
    // offers neither strip nor edit button.
    EXPECT_EQ(row(1)->savedHeader()->text(),
              QStringLiteral(
                  "Sin apps guardadas: suelta ventanas en sus casillas y quedan grabadas aquí."));
    EXPECT_FALSE(shown(row(1)->editButton()));
    EXPECT_FALSE(shown(row(1)->iconStrip()));
}

TEST_F(WorkspacesCardTest, StaleLayoutsAreCountedAndLimpiarRemovesThem) {
    seeded = seed({{QStringLiteral("org.example.editor")}});
    Workspace ws = seeded.items[0];
    ScreenLayout terminal;
    // A key that matches no connected screen is what makes the layout stale.
    terminal.screenKey = QStringLiteral("GONE@DESK-X");
    Slot term = Slot::fresh(Rect(0, 0, 1, 1));
    term.apps = {QStringLiteral("com.mitchellh.ghostty")};
    term.companion = Companion::terminal;
    terminal.slots = {term};
    ws.screens.append(terminal);
    // ws is a copy, so it has to be put back into the library, and the file rewritten before
    // launchState().
    seeded.items[0] = ws;
    WorkspaceStore::save(seeded);
    launchState();
    show();
    EXPECT_TRUE(shown(row(0)->staleLabel()));
    // The one stale slot belongs to the terminal companion, whose application is not counted, so
    // the text carries no number of apps.
    EXPECT_EQ(row(0)->staleLabel()->text(),
              QStringLiteral("1 grid de un monitor o escritorio que ya no está."));

    ScreenLayout apps;
    apps.screenKey = QStringLiteral("OTHER");
    Slot a = Slot::fresh(Rect(0, 0, 0.5, 1)), b = Slot::fresh(Rect(0.5, 0, 0.5, 1));
    a.apps = {QStringLiteral("org.example.a"), QStringLiteral("org.example.b")};
    b.apps = {QStringLiteral("org.example.a")};
    apps.slots = {a, b};
    // "org.example.a" sits in two slots but counts once, "org.example.b" adds the second, and the
    // terminal slot adds none.
    EXPECT_EQ(WorkspacesCardModel::staleAppCount({terminal, apps}), 2);
    // The first argument is the number of grids, the second the number of applications. Each has
    // its own singular form, which the next check covers.
    EXPECT_EQ(WorkspacesCardModel::staleText(2, 2),
              QStringLiteral(
                  "2 grids de monitores o escritorios que ya no están (2 apps). No se abren."));
    EXPECT_EQ(
        WorkspacesCardModel::staleText(1, 1),
        QStringLiteral("1 grid de un monitor o escritorio que ya no está (1 app). No se abre."));
    EXPECT_EQ(WorkspacesCardModel::savedAppsHeader(1),
              QStringLiteral("1 app guardada · se abre al entrar a este espacio"));

    // Pruning keeps the layout whose key belongs to the present screen and drops the stale one,
    // after which the label has nothing to report.
    press(row(0)->pruneButton());
    EXPECT_FALSE(shown(row(0)->staleLabel()));
    ASSERT_EQ(stored(0).screens.size(), 1);
    EXPECT_EQ(stored(0).screens[0].screenKey, layoutKey());
}

}  // namespace
}  // namespace ordivo::test
