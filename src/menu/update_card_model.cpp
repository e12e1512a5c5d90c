/*
 * Turns the updater's release and phase into the card's texts and button state, without keeping
 * anything between calls.
 */
#include "menu/update_card_model.h"

namespace ordivo {

UpdateCardModel UpdateCardModel::of(const std::optional<Updater::Release>& release,
                                    const Updater::Phase& phase, const QString& running) {
    using Kind = Updater::Phase::Kind;
    UpdateCardModel model;
    const QString version = release ? release->version : QString();
    model.title = QStringLiteral("Ordivo %1 está lista").arg(version);
    model.running = QStringLiteral("tienes ") + running;
    // Notes of nothing but whitespace stay empty, which drops their row.
    if (release && !release->notes.trimmed().isEmpty()) model.notes = release->notes.trimmed();
    if (phase.kind == Kind::failed) model.failure = QStringLiteral("No se pudo: ") + phase.message;
    switch (phase.kind) {
        case Kind::downloading:
            model.buttonText = QStringLiteral("Descargando…");
            break;
        case Kind::installing:
            model.buttonText = QStringLiteral("Instalando…");
            break;
        // After a failure the button offers the install again.
        case Kind::idle:
        case Kind::checking:
        case Kind::failed:
            model.buttonText = QStringLiteral("Actualizar y reabrir");
            break;
    }
    // A check does not count as busy, so the periodic ones neither disable the button nor show the
    // spinner.
    model.spinner = phase.busy();
    model.buttonEnabled = !phase.busy();
    return model;
}

}  // namespace ordivo
