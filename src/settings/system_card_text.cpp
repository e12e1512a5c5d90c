/*
 * Holds the card's wording as plain functions of their arguments, so the texts can be checked
 * without building a widget. SystemCard calls them again whenever the state behind a text changes.
 */
#include "settings/system_card.h"
#include "settings/workspaces_card_model.h"

namespace ordivo::SystemCardText {

QString dockCaption(const QString& dockScreen) {
    return dockScreen.isEmpty()
               ? QStringLiteral(
                     "Salta al monitor donde empujas el cursor abajo (lo normal del "
                     "escritorio).")
               : QStringLiteral(
                     "No salta de ahí. Si hoy está en otro, empuja el cursor al fondo "
                     "de este una vez.");
}

QList<DockOption> dockOptions(const QList<Screen>& screens) {
    // The empty key equals an empty stored setting, so this entry is the one checked when no
    // monitor is chosen.
    QList<DockOption> out{{QString(), QStringLiteral("Cualquier monitor")}};
    // The order is taken over as given; nothing is sorted here.
    for (const Screen& s : screens) out.append({s.key, s.name});
    return out;
}

QString openAppsCaption(const WorkspaceLibrary& library) {
    // Stays in use when no workspace carries the default id, so the sentence still reads well.
    QString name = QStringLiteral("tu espacio");
    for (const Workspace& w : library.items) {
        if (w.id == library.defaultID) {
            name = WorkspacesCardModel::breakableName(w.name);
            break;
        }
    }
    return QStringLiteral(
               "Al prender el equipo o iniciar sesión, abre las apps de %1 que falten "
               "y cada una cae en su casilla. No pasa cuando Ordivo se reinicia para "
               "actualizarse.")
        .arg(name);
}

QString permissionCaption(bool able) {
    if (able)
        return QStringLiteral("Ordivo puede mover las ventanas de otras apps en este escritorio.");
    return QStringLiteral(
        "Sin un gestor de ventanas que siga EWMH (openbox, xfwm4, icewm…) no hay "
        "ventanas que mover. Inicia uno en una sesión X11: Ordivo lo nota solo y "
        "se pone a ordenar.");
}

QString permissionBadge(bool able) {
    return able ? QStringLiteral("Listo") : QStringLiteral("Falta");
}

QString commandPreview() {
    // A fixed text with an ellipsis where the rest of the command would be, so the card itself
    // never displays the token.
    return QStringLiteral("Conéctalo con: claude mcp add … ordivo");
}

}  // namespace ordivo::SystemCardText
