#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <vector>

#include "finding/palette_action.h"

namespace ordivo {

// What the palette shows and does, without pixels: the typed query, the
// entries it lets through and the one selected, and what the keys and the
// pointer do to them. The palette's view draws it and forwards its input.
class PaletteViewModel {
  public:
    struct Input {
        QString context;  // the header chip: the slot the user works in
        QList<PaletteAction> actions;
        QList<PaletteAction> windows;
        QList<PaletteAction> apps;
        std::function<void()> dismiss;  // closes the palette
    };

    explicit PaletteViewModel(Input input);

    const QString& context() const { return input_.context; }
    const QString& query() const { return query_; }
    int selected() const { return selected_; }

    // The entries that pass the query, in the order shown. Without a query
    // (blank counts as none): the commands, then the windows, unfiltered,
    // and no applications. With one: the windows, the applications and the
    // commands whose title and subtitle hold every word, each list in its
    // own order. Valid until the query or the entries change.
    const QList<const PaletteAction*>& filtered() const { return filtered_; }

    // A new query puts the selection back on the first entry.
    void setQuery(const QString& query);
    // New window entries keep the query and the selection, even where the
    // selection now lies past the end.
    void setWindows(QList<PaletteAction> windows);

    // The arrow keys: one entry on or back, stopping at the ends.
    void moveDown();
    void moveUp();
    // The pointer entered a row (leaving changes nothing).
    void pointerEntered(int row);
    // A click on a row selects it and runs it.
    void clicked(int row);
    // Closes the palette, then runs the selected entry; nothing when no
    // entry is selected.
    void runSelected();
    // Closes the palette without running anything.
    void escape();

  private:
    // An entry with its title and subtitle folded once, when the entries
    // are set: typing then only looks for the words.
    struct Candidate {
        const PaletteAction* action;
        QString folded;
    };
    // What one query let through. Typing on usually narrows a query, so its
    // matches are found among the previous ones; erasing goes back to an
    // earlier query whose matches are still kept.
    struct Narrowing {
        QStringList words;
        QList<const Candidate*> matches;
    };

    static std::vector<Candidate> candidates(const QList<PaletteAction>& list);
    void refilter();
    Narrowing narrowed(QStringList words) const;

    Input input_;
    QString query_;
    int selected_ = 0;
    QList<const PaletteAction*> filtered_;
    // The windows, the applications and the commands, in the order a query
    // lists them; they point into the entries.
    std::array<std::vector<Candidate>, 3> candidates_;
    // Each narrows the one before it; they all point into the entries and
    // are dropped when the entries change.
    std::vector<Narrowing> narrowings_;
};

}  // namespace ordivo
