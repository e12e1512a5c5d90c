#pragma once

#include <QHash>
#include <QString>
#include <optional>

namespace ordivo {

// The external programs the system runs, by the absolute path the system code
// names them with ("/bin/ps", "/usr/bin/defaults", "/bin/zsh", "tmux", ...).
// Each entry maps to the program that does that job here, or to nothing when
// this system has none; then the caller's "cannot start" path runs.
// Tests point entries at small fake scripts.
class Tools {
  public:
    // The table for this machine: each known name mapped to the first of its
    // candidates that exists and is executable.
    static Tools forThisSystem();
    // An empty table: every known name is "not available", others pass through.
    Tools() = default;

    // What `name` runs here. A name the table does not know passes through
    // unchanged; a known name without a program gives none.
    std::optional<QString> resolve(const QString& name) const;
    bool available(const QString& name) const { return resolve(name).has_value(); }
    void set(const QString& name, const QString& program);
    void unset(const QString& name);  // no program for it here

    // The names every table knows, with their candidates in order.
    static const QHash<QString, QStringList>& candidates();

  private:
    QHash<QString, QString> programs_;
};

}  // namespace ordivo
