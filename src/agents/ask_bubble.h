#pragma once

#include <QString>
#include <optional>

namespace ordivo {

// The question bubble's controller. Every feature that runs the Claude Code
// program finds it through `claudePath`.
class AskBubble final {
  public:
    // The first executable of ~/.local/bin/claude, ~/.claude/local/claude,
    // /opt/homebrew/bin/claude and /usr/local/bin/claude, as written there (a
    // link is not resolved); nothing when none is. No cache: a program
    // installed while Ordivo runs is found at the next read.
    static std::optional<QString> claudePath();
};

}  // namespace ordivo
