/*
 * Drives the list behind a command palette with fixed commands, windows and applications, and
 * checks which entries a query lists, how the selection moves and what running an entry does. The
 * run closures and the dismiss closure append to one Journal, whose events then show whether
 * closing came before running. A test sets a query, which filters the entries again and puts the
 * selection back to row 0, then moves the selection or runs the selected entry. Replacing the
 * windows keeps both the query and the selected row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "finding/palette_view_model.h"

using namespace ordivo;

namespace {

// Records what the palette ran and closed, in order.
struct Journal {
    QStringList events;

    // The closure holds a pointer to this Journal and its own copy of the title, so the Journal
    // must stay in place and outlive the models that hold its entries. A null subtitle leaves the
    // field as it was constructed.
    PaletteAction entry(const QString& title, const char* subtitle = nullptr) {
        PaletteAction action;
        action.title = title;
        action.symbol = QStringLiteral("macwindow");
        if (subtitle) action.subtitle = QString::fromUtf8(subtitle);
        action.run = [this, title] { events << QStringLiteral("run ") + title; };
        return action;
    }

    PaletteViewModel::Input input() {
        PaletteViewModel::Input input;
        input.context = QStringLiteral("Casilla 1 · Monitor");
        input.actions = {entry(QStringLiteral("Acomodar ventanas")),
                         entry(QStringLiteral("Ver la guía de inicio"))};
        // Safari stands in this window's subtitle and is also an application's title, so the query
        // "safari" finds two entries, while "safari descargas" finds only the window: one word
        // from its title, one from its subtitle.
        input.windows = {entry(QStringLiteral("Descargas"), "Safari · Monitor"),
                         entry(QStringLiteral("notas.md"), "Editor")};
        input.apps = {entry(QStringLiteral("Safari"), "Abrir app"),
                      entry(QStringLiteral("Terminal"), "Abrir app")};
        input.dismiss = [this] { events << QStringLiteral("dismiss"); };
        return input;
    }
};

QStringList titles(const PaletteViewModel& model) {
    QStringList result;
    for (const PaletteAction* action : model.filtered()) result << action->title;
    return result;
}

}  // namespace

TEST(PaletteViewModelTest, FilteredListsWhatTheQueryAsksFor) {
    const struct {
        const char* query;
        std::vector<const char*> titles;
    } cases[] = {
        // Without a query: commands, then windows; no applications.
        {"", {"Acomodar ventanas", "Ver la guía de inicio", "Descargas", "notas.md"}},
        {"   ", {"Acomodar ventanas", "Ver la guía de inicio", "Descargas", "notas.md"}},
        {" \t", {"Acomodar ventanas", "Ver la guía de inicio", "Descargas", "notas.md"}},
        // With one: windows, then applications, then commands, unranked.
        {"a",
         {"Descargas", "notas.md", "Safari", "Terminal", "Acomodar ventanas",
          "Ver la guía de inicio"}},
        {"safari descargas", {"Descargas"}},
        {"descargas safari", {"Descargas"}},
        {"safari", {"Descargas", "Safari"}},
        {"guia", {"Ver la guía de inicio"}},
        // The subtitle counts, joined to the title by one space.
        {"md editor", {"notas.md"}},
        {"zzz", {}},
    };
    // One model goes through all the cases, so each query is filtered right after the previous one
    // and must not be affected by it.
    Journal journal;
    PaletteViewModel model(journal.input());
    for (const auto& c : cases) {
        model.setQuery(QString::fromUtf8(c.query));
        QStringList expected;
        for (const char* title : c.titles) expected << QString::fromUtf8(title);
        EXPECT_EQ(titles(model), expected) << c.query;
    }
}

TEST(PaletteViewModelTest, TypingAndErasingListsWhatAFreshFilterLists) {
    Journal journal;
    const char* const words[] = {"Informe", "Descargas", "Canción", "proyecto",
                                 "Guía",    "notas",     "Straße",  "Diseño"};
    // Builds `count` entries numbered from `from`, with two words picked by different strides so
    // that the pairs vary: 10 gives words[2] and words[3], "Canción proyecto 10". Odd numbers get
    // the subtitle and even ones have none, so both kinds are filtered.
    const auto named = [&](int from, int count, const char* subtitle) {
        QList<PaletteAction> list;
        for (int n = from; n < from + count; ++n) {
            list << journal.entry(
                QStringLiteral("%1 %2 %3")
                    .arg(QString::fromUtf8(words[n % 8]), QString::fromUtf8(words[(n / 3) % 8]))
                    .arg(n),
                n % 2 ? subtitle : nullptr);
        }
        return list;
    };
    PaletteViewModel::Input input = journal.input();
    // The ranges 0 to 23, 24 to 31 and 32 to 39 do not overlap, so the number makes each title
    // unique and a wrong entry or order shows up in the comparison.
    input.windows = named(0, 24, "Editor · Monitor");
    input.apps = named(24, 8, "Abrir app");
    input.actions = named(32, 8, "Orden");
    PaletteViewModel typed(input);
    // Typed on, erased, edited in the middle, reordered, refolded (ß reads
    // ss), and a line break alone, which filters without any word.
    const char* const queries[] = {"i",           "in",
                                   "inf",         "inform",
                                   "informe",     "informe ",
                                   "informe g",   "informe gui",
                                   "informe guí", "informe guía",
                                   "informe gu",  "informe",
                                   "inform",      "",
                                   "g",           "gu",
                                   "guia",        "guia x",
                                   "guia",        "ia",
                                   "i a",         "a i",
                                   "1 informe",   "11 informe",
                                   "1 informe",   "strasse",
                                   "straße",      "stras",
                                   "\n",          "\nd",
                                   "d",           "di",
                                   "dis",         "diseno 1"};
    // Compares the long-lived model with one built for this query alone, so anything wrongly
    // carried over from earlier queries shows as a difference. `input` is captured by reference:
    // once its windows are replaced below, the fresh models get the new ones too.
    const auto check = [&](const char* query) {
        const QString text = QString::fromUtf8(query);
        typed.setQuery(text);
        PaletteViewModel fresh(input);
        fresh.setQuery(text);
        EXPECT_EQ(titles(typed), titles(fresh)) << query;
    };
    for (const char* query : queries) check(query);

    // New windows: nothing kept from the old ones' matches.
    check("dis");
    // The typed model still holds the query "dis" at this point, so the first check of the loop
    // sets the same text again over different windows. An answer remembered for that text would be
    // out of date.
    input.windows = named(40, 24, "Terminal");
    typed.setWindows(input.windows);
    for (const char* query : {"dis", "diseno", "d", "", "no", "notas 4"}) check(query);
}

TEST(PaletteViewModelTest, ArrowsClampAndTypingResetsTheSelection) {
    Journal journal;
    PaletteViewModel model(journal.input());
    // Three rows match, so the selection may range from 0 to 2.
    model.setQuery(QStringLiteral("ar"));
    ASSERT_EQ(titles(model), (QStringList{QStringLiteral("Descargas"), QStringLiteral("Safari"),
                                          QStringLiteral("Acomodar ventanas")}));
    model.moveDown();
    EXPECT_EQ(model.selected(), 1);
    // The second press reaches row 2 and the third has to stay there. In the same way, of the
    // three presses up that follow, the last stays at row 0.
    model.moveDown();
    model.moveDown();
    EXPECT_EQ(model.selected(), 2);
    model.moveUp();
    model.moveUp();
    model.moveUp();
    EXPECT_EQ(model.selected(), 0);

    // Moves off row 0 first, as otherwise the reset by the next query could not be seen.
    model.moveDown();
    model.setQuery(QStringLiteral("ar "));  // the same three entries
    EXPECT_EQ(model.selected(), 0);

    model.pointerEntered(2);
    EXPECT_EQ(model.selected(), 2);
    model.pointerEntered(7);  // no such row
    EXPECT_EQ(model.selected(), 2);

    // With no rows the selection must stay at 0, where clamping to the count less one would give
    // -1.
    model.setQuery(QStringLiteral("zzz"));
    model.moveDown();
    EXPECT_EQ(model.selected(), 0);
}

TEST(PaletteViewModelTest, ReturnClosesThenRunsAndEscOnlyCloses) {
    Journal journal;
    PaletteViewModel model(journal.input());
    model.setQuery(QStringLiteral("descargas"));
    model.runSelected();
    EXPECT_EQ(journal.events,
              (QStringList{QStringLiteral("dismiss"), QStringLiteral("run Descargas")}));

    journal.events.clear();
    // Without a query the two commands fill rows 0 and 1 and the windows rows 2 and 3, so row 3 is
    // notas.md. One click both selects the row and runs it.
    model.setQuery(QString());
    model.clicked(3);
    EXPECT_EQ(model.selected(), 3);
    EXPECT_EQ(journal.events,
              (QStringList{QStringLiteral("dismiss"), QStringLiteral("run notas.md")}));

    journal.events.clear();
    model.escape();
    EXPECT_EQ(journal.events, QStringList{QStringLiteral("dismiss")});

    // Nothing to run: the palette stays open.
    journal.events.clear();
    model.setQuery(QStringLiteral("zzz"));
    model.runSelected();
    EXPECT_TRUE(journal.events.isEmpty());
}

TEST(PaletteViewModelTest, NewWindowsKeepQueryAndSelection) {
    Journal journal;
    PaletteViewModel model(journal.input());
    // Six rows match: two windows, two applications and two commands. Three steps down from row 0
    // lead to the second application.
    model.setQuery(QStringLiteral("a"));
    model.moveDown();
    model.moveDown();
    model.moveDown();  // Terminal
    // The selection is a row number and does not follow its entry. Correo matches through the "a"
    // of Mail and takes the place of two windows, so everything behind moves up by one and row 3
    // changes from Terminal to Acomodar ventanas.
    model.setWindows({journal.entry(QStringLiteral("Correo"), "Mail")});
    EXPECT_EQ(model.query(), QStringLiteral("a"));
    EXPECT_EQ(model.selected(), 3);
    EXPECT_EQ(titles(model)[3], QStringLiteral("Acomodar ventanas"));

    // A selection past the new end selects nothing until it moves.
    model.setQuery(QStringLiteral("correo"));
    // Correo is the only row here. Once the windows are gone the list is empty, and running must
    // neither dismiss nor run anything.
    model.pointerEntered(0);
    model.setWindows({});
    EXPECT_TRUE(model.filtered().isEmpty());
    model.runSelected();
    EXPECT_TRUE(journal.events.isEmpty());
}

TEST(PaletteViewModelTest, ClosingMayDestroyTheModelBeforeTheEntryRuns) {
    Journal journal;
    PaletteViewModel::Input input = journal.input();
    std::unique_ptr<PaletteViewModel> model;
    // Destroys the model from inside its own runSelected(), together with the entries it holds.
    // The entry's closure therefore has to be taken out of the model before dismiss is called, and
    // no member may be touched afterwards. reset() comes last here because this closure may go
    // with the model.
    input.dismiss = [&] {
        journal.events << QStringLiteral("dismiss");
        model.reset();
    };
    model = std::make_unique<PaletteViewModel>(std::move(input));
    // No query has been set, so row 0 is the first command.
    model->runSelected();
    EXPECT_EQ(journal.events,
              (QStringList{QStringLiteral("dismiss"), QStringLiteral("run Acomodar ventanas")}));
}
