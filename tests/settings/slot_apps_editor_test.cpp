// The slot applications editor: groups by monitor and desktop, their order
// and headers, the miniatures' widths, the chips with their counts, and a
// removal that takes every copy out of the slot.
#include <QLabel>

#include "settings/settings_controls.h"
#include "settings/slot_apps_editor.h"
#include "settings/workspaces_card.h"
#include "settings/workspaces_card_model.h"
#include "settings_fixture.h"
#include "style/glass_button.h"

namespace ordivo::test {
namespace {

namespace SlotsModel = WorkspacesCardModel;

// The name and the visible frame feed a group's header and ratio: 3000 by 1000 is 3 times as wide
// as high, 1600 by 1000 is 1.6 times.
Screen screen(const QString& key, const QString& name, double width, double height) {
    Screen s;
    s.key = key;
    s.name = name;
    s.display.visibleFrame = Rect(0, 0, width, height);
    return s;
}

// Builds one slot per list in `slots`, as equal columns of full height in fractions of the screen:
// two lists give x 0 and 0.5, each 0.5 wide. A given companion goes into every slot. An empty
// `slots` gives a layout without slots.
ScreenLayout layout(const QString& key, const QList<QStringList>& slots,
                    std::optional<Companion> companion = std::nullopt) {
    ScreenLayout out;
    out.screenKey = key;
    for (int i = 0; i < slots.size(); ++i) {
        // The cast keeps the division fractional; with whole numbers every column would start at
        // 0.
        Slot slot = Slot::fresh(Rect(double(i) / slots.size(), 0, 1.0 / slots.size(), 1));
        slot.apps = slots[i];
        slot.companion = companion;
        out.slots.append(slot);
    }
    return out;
}

// Desktops 1 and 2 of monitor "A" and desktop 1 of monitor "B".
Spaces::Snapshot snapshot() {
    // The three tables hang together by the desktop's number in `byID`: the layout key "A@a2"
    // names the pair stored under 12, and `numbers` turns 12 into the 2 of "escritorio 2". A key
    // that matches no pair gets no desktop number.
    Spaces::Snapshot s;
    s.byID = {{11, {QStringLiteral("A"), QStringLiteral("a1")}},
              {12, {QStringLiteral("A"), QStringLiteral("a2")}},
              {21, {QStringLiteral("B"), QStringLiteral("b1")}}};
    s.numbers = {{11, 1}, {12, 2}, {21, 1}};
    s.current = {{QStringLiteral("A"), QStringLiteral("a1")},
                 {QStringLiteral("B"), QStringLiteral("b1")}};
    return s;
}

TEST(SlotAppsGroups, SortByMonitorThenDesktopAndNameTheirHeaders) {
    const QList<Screen> screens = {
        screen(QStringLiteral("A"), QStringLiteral("Izquierda"), 3000, 1000),
        screen(QStringLiteral("B"), QStringLiteral("Derecha"), 1600, 1000)};
    const QStringList one = {QStringLiteral("org.example.a")};
    Workspace ws = Workspace::fresh(QStringLiteral("W"));
    // Given out of order on purpose, the missing monitor first, so that the expected headers can
    // only come from sorting.
    ws.screens = {
        layout(QStringLiteral("GONE@x"), {one}),
        layout(QStringLiteral("B@b1"), {one}),
        layout(QStringLiteral("A@a2"), {one, {}}),
        layout(QStringLiteral("A"), {one}),
        layout(QStringLiteral("A@a1"), {one}),
        // Only a terminal companion: no group.
        layout(QStringLiteral("B"), {one}, Companion::terminal),
        // Not live: no group.
        layout(QStringLiteral("A@old"), {one}),
    };
    // "B" is live, so only its companion can keep it out of the groups; "A@old" is absent here and
    // is dropped for that alone.
    const QSet<QString> live = {QStringLiteral("GONE@x"), QStringLiteral("B@b1"),
                                QStringLiteral("A@a2"),   QStringLiteral("A"),
                                QStringLiteral("A@a1"),   QStringLiteral("B")};
    const QList<SlotsModel::Group> groups = SlotsModel::groups(ws, live, screens, snapshot());
    QStringList headers;
    QList<double> ratios;
    for (const SlotsModel::Group& g : groups) {
        headers.append(g.header);
        ratios.append(g.ratio);
    }
    // A key without a desktop, "A", comes before the numbered desktops of its monitor and shows
    // the bare name. "GONE@x" matches no screen, so it sorts last under the general word
    // "Monitor".
    EXPECT_EQ(headers,
              (QStringList{QStringLiteral("Izquierda"), QStringLiteral("Izquierda · escritorio 1"),
                           QStringLiteral("Izquierda · escritorio 2"),
                           QStringLiteral("Derecha · escritorio 1"), QStringLiteral("Monitor")}));
    // Three times as wide as high is capped at 2.4; a missing monitor is 1.6.
    EXPECT_EQ(ratios, (QList<double>{2.4, 2.4, 2.4, 1.6, 1.6}));
    EXPECT_DOUBLE_EQ(2.4 * 26, 62.4);
    // The slot without applications has no line; the line marks its slot.
    ASSERT_EQ(groups[2].lines.size(), 1);
    EXPECT_EQ(groups[2].lines[0].marked, 0);
    // The miniature still gets the rectangles of both slots, the empty one included, so `marked`
    // is an index into the whole layout and not into the lines.
    EXPECT_EQ(groups[2].lines[0].rects.size(), 2u);

    // Without a snapshot no header carries a desktop number.
    const QList<SlotsModel::Group> bare = SlotsModel::groups(ws, live, screens, Spaces::Snapshot());
    for (const SlotsModel::Group& g : bare)
        EXPECT_FALSE(g.header.contains(QStringLiteral("escritorio")));
    EXPECT_DOUBLE_EQ(SlotsModel::miniatureRatio(Rect(0, 0, 1600, 1000)), 1.6);
    // A height below one must not let the ratio run away: 50 / 0.5 would be 100, and the cap holds
    // it at 2.4.
    EXPECT_DOUBLE_EQ(SlotsModel::miniatureRatio(Rect(0, 0, 50, 0.5)), 2.4);
}

TEST(SlotAppsChips, OneChipPerIdentifierWithItsCount) {
    const QStringList bundles = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a"),
                                 QStringLiteral("a")};
    // Copies need not stand side by side: a, b, a, a gives a with 3 and b with 1, in the order of
    // first appearance.
    EXPECT_EQ(SlotsModel::chips(bundles),
              (QList<SlotsModel::Chip>{{QStringLiteral("a"), 3}, {QStringLiteral("b"), 1}}));
    EXPECT_EQ(SlotsModel::chipLabel(QStringLiteral("Correo"), 3), QStringLiteral("Correo ×3"));
    EXPECT_EQ(SlotsModel::chipLabel(QStringLiteral("Correo"), 1), QStringLiteral("Correo"));
}

class SlotAppsEditorTest : public SettingsTest {};

TEST_F(SlotAppsEditorTest, RemovingAChipTakesEveryCopyOutOfTheSlotAndItsLineGoes) {
    const QString dir = platform.home() + QStringLiteral("/apps");
    QDir().mkpath(dir);
    QFile entry(dir + QStringLiteral("/mail.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // The name comes from this entry, since `install` sets the application's own name to its
    // identifier. The file must be closed before its path is used, or the text could still sit in
    // the write buffer.
    entry.write("[Desktop Entry]\nType=Application\nName=Correo\n");
    entry.close();
    install(QStringLiteral("org.example.mail"), entry.fileName());
    const QString mail = QStringLiteral("org.example.mail");
    WorkspaceLibrary seeded = seed({{mail, QStringLiteral("org.example.gone")}});
    // Three copies of one application in the first slot give a single chip with ×3. The change is
    // made to a local library, so it has to be saved before `launchState` for the card to see it.
    seeded.items[0].screens[0].slots[0].apps = {mail, mail, mail};
    WorkspaceStore::save(seeded);
    launchState();
    WorkspacesCard card(*state);
    card.resize(560, 400);
    card.show();
    WorkspaceRow* row = card.rows().value(0);
    ASSERT_NE(row, nullptr);
    press(row->editButton());
    SlotAppsEditor* editor = row->slotEditor();
    EXPECT_EQ(editor->headers(), QStringList{QStringLiteral("Monitor · escritorio 1")});
    QList<FlowChips*> flows = editor->flows();
    ASSERT_EQ(flows.size(), 2);
    ASSERT_EQ(flows[0]->chips().size(), 1);
    AppChip* chip = flows[0]->chips()[0];
    EXPECT_EQ(chip->label(), QStringLiteral("Correo ×3"));
    EXPECT_EQ(chip->removeButton()->toolTip(),
              QStringLiteral("Quitar Correo de esta casilla: ya no se abre ni se acomoda aquí"));
    // Nothing was installed under this identifier, so the chip falls back to showing the
    // identifier itself.
    EXPECT_EQ(flows[1]->chips()[0]->label(), QStringLiteral("org.example.gone"));

    press(chip->removeButton());
    // Deferred deletions wait for an event loop, which the test does not run; this carries them
    // out now, so that widgets dropped by the removal are really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(state->library().items[0].screens[0].slots[0].apps.isEmpty());
    // The flows are fetched again because the earlier pointers may belong to deleted widgets. The
    // emptied slot lost its line, so the second slot's flow is now at index 0.
    flows = row->slotEditor()->flows();
    ASSERT_EQ(flows.size(), 1);
    EXPECT_EQ(flows[0]->chips()[0]->bundle(), QStringLiteral("org.example.gone"));
}

}  // namespace
}  // namespace ordivo::test
