#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ordivo {

// What the Tarvo browser shows, asked of its own command-line program
// (~/.local/bin/tarvo, the user's, used only when it is executable): the
// active tab of its focused window, and pausing the tabs that play media.
// Each run has its own time-out; every failure is an empty answer and
// nothing is logged.
namespace TarvoTab {

using Output = std::optional<QByteArray>;

// How long one run of the program may take before it is ended.
inline constexpr double kTimeout = 3.0;

// The program, when an executable file is there.
std::optional<QString> program();

// One run off the main thread; `done` gets its standard output on the main
// loop (possibly empty), or nothing when the program is missing or cannot
// start. Without the program no process starts.
void run(const QStringList& arguments, std::function<void(Output)> done, double timeout = kTimeout);

// The active tab of the focused window ("windows --json"), as `parse` reads it.
void current(std::function<void(std::optional<QString>)> done, double timeout = kTimeout);

// Asks for the media list, then pauses each playing item's tab, one run
// after the other; `done` runs on the main loop once the last run is over.
void pausePlaying(std::function<void()> done = {}, double timeout = kTimeout);

// The active tab of the focused window (else of the first window) in the
// output of "windows --json": its title and host joined by " · ", or the one
// of them that is not empty; none when both are, or nothing fits.
std::optional<QString> parse(const QByteArray& output);

// The tab ids of the playing items in the output of "call media.list --json",
// in list order.
QStringList playingTabs(const QByteArray& output);

// The blocking part of a run, for a background thread.
Output runBlocking(const QString& program, const QStringList& arguments, double timeout);

}  // namespace TarvoTab

}  // namespace ordivo
