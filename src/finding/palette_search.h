#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>

// Whether a text matches what the user typed in a finder: every typed word
// must occur somewhere in the text, in any order, ignoring case and accents.
namespace ordivo::PaletteSearch {

// The text with its letters case-folded and its diacritics dropped, so that
// "Guía" and "GUIA" both read "guia". No locale is involved.
QString fold(const QString& text);

// The parts joined by single spaces, folded as `fold` folds: what a long
// list keeps of each entry, so that typing never folds the entries again.
QString foldParts(std::initializer_list<QStringView> parts);

// The folded words of a query, split at whitespace; empty pieces are left out.
QStringList words(const QString& query);

// Every word of the query occurs in the folded text; a query without words
// matches everything.
bool matches(const QString& query, const QString& text);
// The same with the query's words folded once, against the parts joined by
// single spaces, for filtering long lists as the user types.
bool matches(const QStringList& foldedWords, std::initializer_list<QStringView> parts);

// Every folded word occurs in a text that is folded already.
bool containsAll(const QStringList& foldedWords, QStringView foldedText);

// Every text the narrower query matches, the wider one matches too: each
// folded word of the wider query lies inside some word of the narrower.
// True of a query and the same query typed on, so a list can be filtered
// again from what the previous query let through.
bool narrows(const QStringList& narrowerWords, const QStringList& widerWords);

}  // namespace ordivo::PaletteSearch
