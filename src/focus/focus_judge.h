#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include "focus/focus_plan.h"

namespace ordivo {

// The window in front, as the coach captured it.
struct FocusWindow {
    // The application's shown name; empty when it has none.
    QString app;
    // The application's id (a desktop-entry id here); empty when it has none.
    QString bundle;
    // The focused window's title, or for the Tarvo browser the text of its
    // active tab; empty when there is none.
    QString title;
};

struct FocusVerdict {
    enum class Kind { relevant, neutral, off, ask };
    Kind kind = Kind::neutral;
    // With `ask`: the window key the answer is to be stored under.
    QString key;

    bool operator==(const FocusVerdict&) const = default;

    static FocusVerdict relevant() { return {Kind::relevant, {}}; }
    static FocusVerdict neutral() { return {Kind::neutral, {}}; }
    static FocusVerdict off() { return {Kind::off, {}}; }
    static FocusVerdict ask(const QString& key) { return {Kind::ask, key}; }
};

// Whether the window in front serves the running block, from local rules:
// system surfaces and this application never count against the user,
// browser tabs are matched by the plan's words, other applications by the
// plan's application names, and the rest by the verdicts already given in
// this block, or else asked about under the window's key.
namespace FocusJudge {

// Application ids of web browsers, compared exactly: the ids the desktop
// entries of the common browsers carry on Linux (and their Flatpak ids).
const QSet<QString>& browsers();
// Application ids that are always neutral: this application, file
// managers, panels and docks, launchers, notification and lock screens.
const QSet<QString>& neutral();

// `verdicts` maps window keys to the answers known in this block (true: on
// the task, false: off).
FocusVerdict judge(const FocusWindow& window, const FocusPlan& plan,
                   const QHash<QString, bool>& verdicts);

// Whether the name matches one of the plan's applications: after folding
// case and accents, equal, or either one containing the other.
bool isPlanApp(const QString& name, const FocusPlan& plan);

// The short name a distraction is remembered by: for a browser tab of the
// form "page · host" or "page - site" the last part, without "www.";
// otherwise the application's name.
QString label(const FocusWindow& window);

// A browser window's title without the browser's own name after the page
// ("Mapa - Chromium", "Mapa — Mozilla Firefox": "Mapa"); empty when the
// title is only that name. Judging, keys and labels read it for browsers.
QString pageTitle(const FocusWindow& window);

// The key a verdict for the window is stored under: per tab title for
// browsers ("id|folded title"), per application otherwise (its id, or its
// folded name when it has none).
QString key(const FocusWindow& window);

}  // namespace FocusJudge

}  // namespace ordivo
