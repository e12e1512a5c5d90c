#include "platform/tools.h"

#include <QFileInfo>

namespace ordivo {

const QHash<QString, QStringList>& Tools::candidates() {
    // Left: the name system code uses. Right: what does the job on Linux.
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("/bin/ps"), {QStringLiteral("/bin/ps"), QStringLiteral("/usr/bin/ps")}},
        // Workspace commands run through the user's shell; zsh where installed.
        {QStringLiteral("/bin/zsh"),
         {QStringLiteral("/bin/zsh"), QStringLiteral("/usr/bin/zsh"), QStringLiteral("/bin/bash"),
          QStringLiteral("/bin/sh")}},
        {QStringLiteral("/usr/bin/shortcuts"), {}},
        {QStringLiteral("/usr/bin/defaults"), {}},
        {QStringLiteral("/usr/bin/killall"), {QStringLiteral("/usr/bin/killall")}},
        {QStringLiteral("/usr/bin/open"), {QStringLiteral("/usr/bin/xdg-open")}},
        // Where the user edits a capture: the program takes the picture's
        // path; by default the desktop's opener hands it to the user's own
        // image application.
        {QStringLiteral("image-editor"), {QStringLiteral("/usr/bin/xdg-open")}},
        {QStringLiteral("tmux"),
         {QStringLiteral("/usr/bin/tmux"), QStringLiteral("/usr/local/bin/tmux")}},
        // The terminal of the terminal companions: Ghostty where installed,
        // else Debian's GPU terminal, which takes the same look.
        {QStringLiteral("ghostty"),
         {QStringLiteral("/usr/bin/ghostty"), QStringLiteral("/usr/local/bin/ghostty"),
          QStringLiteral("/usr/bin/alacritty")}},
        {QStringLiteral("/usr/bin/hdiutil"), {}},
        {QStringLiteral("/usr/bin/codesign"), {}},
        {QStringLiteral("/usr/sbin/spctl"), {}},
        {QStringLiteral("/usr/bin/ditto"), {}},
        // The desktop's settings, for the preferences that mean the same.
        {QStringLiteral("gsettings"), {QStringLiteral("/usr/bin/gsettings")}},
        // The same program where it writes: the screenshot tool's folder.
        // An entry of its own, so that a simulated desktop reads the host's
        // settings but never writes them.
        {QStringLiteral("gsettings-write"), {QStringLiteral("/usr/bin/gsettings")}},
        // Xfce's settings store, where xfwm4 keeps its key bindings.
        {QStringLiteral("xfconf-query"), {QStringLiteral("/usr/bin/xfconf-query")}},
    };
    return table;
}

Tools Tools::forThisSystem() {
    Tools tools;
    const auto& table = candidates();
    for (auto it = table.begin(); it != table.end(); ++it) {
        for (const QString& candidate : it.value()) {
            const QFileInfo info(candidate);
            if (info.isFile() && info.isExecutable()) {
                tools.programs_.insert(it.key(), candidate);
                break;
            }
        }
    }
    return tools;
}

std::optional<QString> Tools::resolve(const QString& name) const {
    if (auto it = programs_.find(name); it != programs_.end()) {
        if (it.value().isEmpty()) return std::nullopt;
        return it.value();
    }
    if (candidates().contains(name)) return std::nullopt;
    return name;
}

void Tools::set(const QString& name, const QString& program) {
    programs_.insert(name, program);
}

void Tools::unset(const QString& name) {
    programs_.insert(name, QString());
}

}  // namespace ordivo
