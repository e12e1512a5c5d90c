#pragma once

#include <QHash>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

// The terminal companions: their tmux sessions, the terminal windows that
// show them, and the terminal processes this application started.
namespace ordivo::Terminal {

// The session of a terminal slot: "ordivo-" and the first 8 hexadecimal
// digits, in lower case, of `key` (the slot a companion belongs to, else the
// slot itself).
QString sessionName(const QUuid& key);

// The tmux program from the tools table (worked out once per run); none
// when it is not installed.
std::optional<QString> tmux();

// The panes in the session's current window; 1 without tmux or when tmux
// cannot tell.
int paneCount(const QString& session);

// Writes "tmux-ordivo.conf" and "terminal.sh" to the application folder
// (without tmux, none), starts a terminal window of the companion's look
// that attaches to the session (created when missing), and logs it. The
// terminal is Ghostty where installed, else Debian's; without either only
// the log line is written.
void open(const QString& session);

// Per process id of a terminal process: whether this application started it.
// Filled by the claim, once per process.
QHash<std::int32_t, bool>& ours();

// The cached verdict for a process; none when it was never asked.
std::optional<bool> cachedOurs(std::int32_t pid);

// Asks the process's command line (the platform's process list) whether it
// carries the launch option this application gives its terminals, and caches
// the answer. A process that cannot be read is not ours.
bool isOurs(std::int32_t pid);

// Drops a process's verdict when it ends, so that a later process that
// reuses its id is asked afresh.
void forget(std::int32_t pid);

}  // namespace ordivo::Terminal
