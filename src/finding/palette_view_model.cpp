#include "finding/palette_view_model.h"

#include <algorithm>

#include "finding/palette_search.h"

namespace ordivo {

namespace {

// Spaces and tabs only: a line break alone still counts as a query.
bool blank(const QString& query) {
    return std::all_of(query.begin(), query.end(),
                       [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
}

}  // namespace

PaletteViewModel::PaletteViewModel(Input input) : input_(std::move(input)) {
    candidates_ = {candidates(input_.windows), candidates(input_.apps), candidates(input_.actions)};
    refilter();
}

std::vector<PaletteViewModel::Candidate> PaletteViewModel::candidates(
    const QList<PaletteAction>& list) {
    std::vector<Candidate> out;
    out.reserve(size_t(list.size()));
    for (const PaletteAction& action : list) {
        // The title and the subtitle (nothing after the space without one).
        const QStringView subtitle =
            action.subtitle ? QStringView(*action.subtitle) : QStringView();
        out.push_back({&action, PaletteSearch::foldParts({action.title, subtitle})});
    }
    return out;
}

void PaletteViewModel::refilter() {
    filtered_.clear();
    // Read only: the entries are pointed into and must never be copied away.
    const Input& input = input_;
    if (blank(query_)) {
        filtered_.reserve(input.actions.size() + input.windows.size());
        for (const PaletteAction& action : input.actions) filtered_.append(&action);
        for (const PaletteAction& window : input.windows) filtered_.append(&window);
        return;
    }
    QStringList words = PaletteSearch::words(query_);
    while (!narrowings_.empty() && !PaletteSearch::narrows(words, narrowings_.back().words)) {
        narrowings_.pop_back();
    }
    if (narrowings_.empty() || narrowings_.back().words != words) {
        narrowings_.push_back(narrowed(std::move(words)));
    }
    const QList<const Candidate*>& matches = narrowings_.back().matches;
    filtered_.reserve(matches.size());
    for (const Candidate* match : matches) filtered_.append(match->action);
}

PaletteViewModel::Narrowing PaletteViewModel::narrowed(QStringList words) const {
    Narrowing result{std::move(words), {}};
    const auto add = [&result](const Candidate* candidate) {
        if (PaletteSearch::containsAll(result.words, candidate->folded)) {
            result.matches.append(candidate);
        }
    };
    if (!narrowings_.empty()) {
        const QList<const Candidate*>& wider = narrowings_.back().matches;
        for (const Candidate* candidate : wider) add(candidate);
        // Nothing dropped: share the wider list rather than keep a copy of
        // it for every character typed.
        if (result.matches.size() == wider.size()) result.matches = wider;
        return result;
    }
    for (const std::vector<Candidate>& list : candidates_) {
        for (const Candidate& candidate : list) add(&candidate);
    }
    return result;
}

void PaletteViewModel::setQuery(const QString& query) {
    if (query == query_) return;
    query_ = query;
    selected_ = 0;
    refilter();
}

void PaletteViewModel::setWindows(QList<PaletteAction> windows) {
    input_.windows = std::move(windows);
    candidates_[0] = candidates(input_.windows);
    narrowings_.clear();
    refilter();
}

void PaletteViewModel::moveDown() {
    selected_ = std::min(selected_ + 1, std::max(int(filtered_.size()) - 1, 0));
}

void PaletteViewModel::moveUp() {
    selected_ = std::max(selected_ - 1, 0);
}

void PaletteViewModel::pointerEntered(int row) {
    if (row >= 0 && row < filtered_.size()) selected_ = row;
}

void PaletteViewModel::clicked(int row) {
    pointerEntered(row);
    runSelected();
}

void PaletteViewModel::runSelected() {
    if (selected_ < 0 || selected_ >= filtered_.size()) return;
    // Closing may destroy this model along with its view: keep what is
    // still needed out of it first.
    const std::function<void()> run = filtered_[selected_]->run;
    const std::function<void()> dismiss = input_.dismiss;
    if (dismiss) dismiss();
    if (run) run();
}

void PaletteViewModel::escape() {
    const std::function<void()> dismiss = input_.dismiss;
    if (dismiss) dismiss();
}

}  // namespace ordivo
