#pragma once

#include <QString>
#include <optional>

#include "menu/updater.h"

namespace ordivo {

// What the update card shows for the updater's release and phase.
struct UpdateCardModel {
    static constexpr int notesLines = 3;

    QString title;    // "Ordivo <version> está lista"
    QString running;  // "tienes <running version>"
    QString notes;    // empty: no notes row
    QString failure;  // empty: no failure line
    QString buttonText;
    bool spinner = false;
    bool buttonEnabled = true;

    static UpdateCardModel of(const std::optional<Updater::Release>& release,
                              const Updater::Phase& phase, const QString& running);
};

}  // namespace ordivo
