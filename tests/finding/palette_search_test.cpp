/*
 * Pins down the text matching of a search palette with tables of queries and texts. A string is
 * folded to lower case without accents, a query is split at white space into folded words, and a
 * text matches when each of those words occurs somewhere in it. Word order and position play no
 * part, so a query without words matches.
 */
#include <gtest/gtest.h>

#include "finding/palette_search.h"

using namespace ordivo;

TEST(PaletteSearchTest, EveryWordFoldedSomewhereInTheText) {
    const struct {
        const char* query;
        const char* text;
        bool matches;
    } cases[] = {
        {"safari descargas", "Descargas Safari", true},
        {"descargas safari", "Descargas Safari", true},
        {"safari zeta", "Descargas Safari", false},
        {"tarea", "Tareas", true},
        {"tarea", "TAREAS", true},
        {"guia", "Ver la guía de inicio", true},
        {"GUÍA", "ver la guia de inicio", true},
        {"nino", "El Niño", true},
        {"ÜBER", "uber alles", true},
        {"  ver \t  inicio ", "Ver la guía de inicio", true},
        {"guía", "Ver la guia de inicio", true},
        {"guiax", "Ver la guía de inicio", false},
        // Marks beyond the 16-bit range: Bhaiksuki vowel sign I, a musical
        // tremolo; letters there fold like any other (Deseret).
        {"ab", "a\U00011C30b", true},
        {"a\U00011C30b", "AB", true},
        {"nota", "no\U0001D167ta", true},
        {"\U00010428", "\U00010400", true},
        {"\U00010428", "\U00010401", false},
        // Words may overlap in the text.
        {"desc carg", "Descargas", true},
        {"", "anything", true},
        {" \t ", "anything", true},
        {"x", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaletteSearch::matches(QString::fromUtf8(c.query), QString::fromUtf8(c.text)),
                  c.matches)
            << c.query << " in " << c.text;
    }
}

TEST(PaletteSearchTest, FoldDropsCaseAndAccentsOnly) {
    EXPECT_EQ(PaletteSearch::fold(QStringLiteral("Ver la GUÍA")), QStringLiteral("ver la guia"));
    // Æ and ø have no accent that can be split off, so they lose only their case, while Ç is a C
    // with a cedilla and ends as c.
    EXPECT_EQ(PaletteSearch::fold(QStringLiteral("Ærø Ça")), QStringLiteral("ærø ca"));
    // words() folds as it splits, and the doubled spaces leave no empty words behind.
    EXPECT_EQ(PaletteSearch::words(QStringLiteral("  Uno\tDÓS  tres ")),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos"), QStringLiteral("tres")}));
    EXPECT_TRUE(PaletteSearch::words(QStringLiteral(" \t\n ")).isEmpty());
}
