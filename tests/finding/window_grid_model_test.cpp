/*
 * Checks how WindowGridModel filters, selects and reports, and what text WindowCard derives from a
 * window, with no view involved. The model tests load a catalog with setItems, drive the model by
 * query, key, pointer or click, and read the outcome back from its getters or from callbacks.
 * Callbacks go in at construction and write to locals of the test, so those locals are declared
 * before the model.
 */
#include <gtest/gtest.h>

#include "finding/window_card.h"
#include "finding/window_grid_model.h"

using namespace ordivo;

namespace {

WindowIndex::Item window(std::uint32_t id, const char* title, const char* app, const char* place) {
    WindowIndex::Item item;
    item.id = id;
    item.pid = std::int32_t(100 + id);
    item.title = QString::fromUtf8(title);
    item.appName = QString::fromUtf8(app);
    item.place = QString::fromUtf8(place);
    return item;
}

// Expected results depend on these texts and on ids running 1 to 5 in list order: "externo", for
// instance, occurs only in the places of 2 and 5.
QList<WindowIndex::Item> fiveWindows() {
    return {window(1, "Descargas", "Safari", "Pantalla · escritorio 2"),
            window(2, "Informe anual", "Documentos", "Monitor externo"),
            window(3, "Canción del año", "Música", ""), window(4, "notas.md", "Editor", "Pantalla"),
            window(5, "~", "Terminal", "Monitor externo · escritorio 1")};
}

QList<std::uint32_t> ids(const QList<WindowIndex::Item>& items) {
    QList<std::uint32_t> result;
    for (const WindowIndex::Item& item : items) result << item.id;
    return result;
}

}  // namespace

TEST(WindowGridModelTest, FiltersOnTitleApplicationAndPlace) {
    // Words may come in any order, and case and accents don't count, but one window must match
    // them all: "informe safari" finds nothing because the words belong to different windows.
    const struct {
        const char* query;
        QList<std::uint32_t> ids;
    } cases[] = {
        {"", {1, 2, 3, 4, 5}},
        {"   ", {1, 2, 3, 4, 5}},
        {"externo", {2, 5}},
        {"escritorio   safari", {1}},
        {"  externo    terminal ", {5}},
        {"CANCIÓN MUSICA", {3}},
        {"cancion musica ano", {3}},
        // The words come from the three fields joined by single spaces.
        {"md editor pantalla", {4}},
        {"informe safari", {}},
    };
    WindowGridModel model;
    model.setItems(fiveWindows());
    // One model serves all cases, so each query has to replace the last, not narrow its result.
    for (const auto& c : cases) {
        model.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(ids(model.filtered()), c.ids) << c.query;
    }
}

TEST(WindowGridModelTest, SelectionClampsAndTypingResetsIt) {
    int typed = 0;
    WindowGridModel::Callbacks callbacks;
    // The callback exists before the model does, so it reaches the model through this pointer, set
    // before anything is typed.
    WindowGridModel* seen = nullptr;
    callbacks.onTyping = [&] {
        ++typed;
        EXPECT_EQ(seen->selected(), 0);  // reset before the host hears of it
    };
    WindowGridModel model(callbacks);
    seen = &model;
    model.moveDown();
    EXPECT_EQ(model.selected(), 0);  // no items
    model.setItems(fiveWindows());
    // Six steps over five cards: the last ones stop at index 4.
    for (int i = 0; i < 6; ++i) model.moveDown();
    EXPECT_EQ(model.selected(), 4);
    model.moveUp();
    EXPECT_EQ(model.selected(), 3);
    model.setQuery(QStringLiteral(" "));  // the same five cards
    EXPECT_EQ(model.selected(), 0);
    EXPECT_EQ(typed, 1);
    model.moveUp();
    EXPECT_EQ(model.selected(), 0);
    model.pointerEntered(2);
    EXPECT_EQ(model.selected(), 2);
}

TEST(WindowGridModelTest, PicksTheSelectedOrClickedWindowOnly) {
    QList<std::uint32_t> picked;
    int escapes = 0;
    WindowGridModel::Callbacks callbacks;
    callbacks.onPick = [&](const WindowIndex::Item& item) { picked << item.id; };
    callbacks.onEscape = [&] { ++escapes; };
    WindowGridModel model(callbacks);
    model.setItems(fiveWindows());
    model.setQuery(QStringLiteral("externo"));
    model.moveDown();
    model.pickSelected();
    // Clicks index the filtered cards, so 0 is window 2 here, not window 1.
    model.clicked(0);
    model.clicked(2);  // no such card
    EXPECT_EQ(picked, (QList<std::uint32_t>{5, 2}));
    // Clicking card 0 did not move the selection, which is still on window 5.
    EXPECT_EQ(model.scrollTarget(), 5u);
    model.escape();
    EXPECT_EQ(escapes, 1);

    // The catalog shrinks under the selection: Return does nothing and
    // there is nothing to scroll to.
    model.setItems({window(2, "Informe anual", "Documentos", "Monitor externo")});
    // The index is kept rather than clamped when items change, so 1 now lies past the only card.
    EXPECT_EQ(model.selected(), 1);
    model.pickSelected();
    EXPECT_EQ(picked.size(), 2);
    EXPECT_FALSE(model.scrollTarget());
}

TEST(WindowGridModelTest, EmptyTextTellsSearchingFromNoMatch) {
    WindowGridModel model;
    EXPECT_EQ(model.emptyText(), QStringLiteral("Buscando ventanas…"));
    model.setQuery(QStringLiteral("zzz"));
    EXPECT_EQ(model.emptyText(), QStringLiteral("Buscando ventanas…"));
    model.setItems(fiveWindows());
    EXPECT_EQ(model.emptyText(), QStringLiteral("Nada con «zzz»"));
    model.setQuery(QStringLiteral("Informe"));
    EXPECT_FALSE(model.emptyText());
}

TEST(WindowCardTest, SubtitleAndLabel) {
    const WindowIndex::Item placed = window(1, "Descargas", "Safari", "Pantalla · escritorio 2");
    const WindowIndex::Item nowhere = window(3, "Canción", "Música", "");
    EXPECT_EQ(WindowCard::subtitle(placed), QStringLiteral("Safari · Pantalla · escritorio 2"));
    // An empty place takes its separator with it.
    EXPECT_EQ(WindowCard::subtitle(nowhere), QStringLiteral("Música"));
    EXPECT_EQ(WindowCard::accessibleLabel(placed), QStringLiteral("Descargas, Safari"));
}
