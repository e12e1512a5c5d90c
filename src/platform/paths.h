#pragma once

#include <QString>

namespace ordivo {

// Where the application keeps its files, after the XDG base directories.
// Every folder below these roots carries the system's own names.
//   appFolder     $XDG_DATA_HOME/Ordivo   (default ~/.local/share/Ordivo)
//   logFolder     $XDG_STATE_HOME/Ordivo  (default ~/.local/state/Ordivo)
//   configFolder  $XDG_CONFIG_HOME/Ordivo (default ~/.config/Ordivo)
//   pictures, downloads, desktop: the XDG user directories, read from user-dirs.dirs
class Paths {
  public:
    struct Roots {
        QString home;
        QString dataHome;    // empty: home/.local/share
        QString stateHome;   // empty: home/.local/state
        QString configHome;  // empty: home/.config
    };
    explicit Paths(Roots roots);
    // The roots of the current user, from the environment.
    static Paths fromEnvironment();
    // Everything below one home folder (tests point it at a temporary folder).
    static Paths underHome(const QString& home);

    QString home() const { return roots_.home; }
    QString dataHome() const;
    QString stateHome() const;
    QString configHome() const;

    // These return paths only; callers create folders when they use them.
    QString appFolder() const;
    QString logFolder() const;
    QString configFolder() const;
    QString pictures() const;
    QString downloads() const;
    QString desktop() const;

  private:
    QString userDir(const QString& key, const QString& fallbackName) const;
    Roots roots_;
};

}  // namespace ordivo
