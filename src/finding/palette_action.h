#pragma once

#include <QString>
#include <QUuid>
#include <functional>
#include <optional>

namespace ordivo {

// One entry of the palette: a command, a window or an application.
struct PaletteAction {
    QUuid id = QUuid::createUuid();  // fresh each time the entry is built
    QString title;
    QString symbol;  // the symbol of command entries
    std::optional<QString> subtitle;
    // An application bundle; when set, the row shows its icon instead of the symbol.
    std::optional<QString> appPath;
    std::function<void()> run;
};

}  // namespace ordivo
