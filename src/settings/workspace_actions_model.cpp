/*
 * Supplies the pure list edits and display choices behind the entry-actions editor, with no
 * widgets and no saving. The list functions take their list by value and return the changed copy,
 * so the caller's list stays as it was until the caller stores the result. ActionTestState goes
 * from start to finish, and testLook turns its two fields into the button's symbol, ink and help
 * text.
 */
#include "settings/workspace_actions_model.h"

#include <algorithm>

namespace ordivo {

namespace WorkspaceActionsModel {

std::vector<WorkspaceAction::Kind> addableKinds(
    const std::function<bool(WorkspaceAction::Kind)>& runs) {
    std::vector<WorkspaceAction::Kind> out;
    for (WorkspaceAction::Kind kind : {WorkspaceAction::Kind::url, WorkspaceAction::Kind::command,
                                       WorkspaceAction::Kind::shortcut}) {
        if (runs(kind)) out.push_back(kind);
    }
    return out;
}

// The fresh id sets the new action apart from others of the same kind and value, which replaced
// and removed rely on.
QList<WorkspaceAction> appended(QList<WorkspaceAction> list, WorkspaceAction::Kind kind) {
    list.append(WorkspaceAction{QUuid::createUuid(), kind, QString()});
    return list;
}

// An id that is not in the list changes nothing, so a late edit cannot bring back a removed
// action.
QList<WorkspaceAction> replaced(QList<WorkspaceAction> list, const WorkspaceAction& action) {
    for (WorkspaceAction& entry : list) {
        if (entry.id == action.id) entry = action;
    }
    return list;
}

QList<WorkspaceAction> removed(QList<WorkspaceAction> list, const QUuid& id) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const WorkspaceAction& a) { return a.id == id; }),
               list.end());
    return list;
}

QString placeholder(WorkspaceAction::Kind kind) {
    switch (kind.value()) {
        case WorkspaceAction::Kind::url:
            return QStringLiteral("calendario.example.com");
        case WorkspaceAction::Kind::command:
            return QStringLiteral("cd ~/Developer/app && git pull");
        case WorkspaceAction::Kind::shortcut:
            return QStringLiteral("Nombre del atajo");
    }
    return QString();
}

bool monospaced(WorkspaceAction::Kind kind) {
    return kind == WorkspaceAction::Kind::command;
}

TestLook testLook(bool running, std::optional<bool> result) {
    const QString tryIt = QStringLiteral("Probarla ahora, de verdad");
    if (running) return {QStringLiteral("hourglass"), TestLook::Ink::secondary, tryIt};
    // An empty optional equals neither true nor false, so an untried action falls past both tests
    // to the play symbol.
    if (result == true) return {QStringLiteral("checkmark"), TestLook::Ink::green, tryIt};
    if (result == false)
        return {QStringLiteral("exclamationmark.triangle.fill"), TestLook::Ink::warning,
                QStringLiteral("Falló. Revisa lo que escribiste.")};
    return {QStringLiteral("play.fill"), TestLook::Ink::secondary, tryIt};
}

TestLook unavailableLook() {
    return {QStringLiteral("xmark.circle"), TestLook::Ink::secondary,
            QStringLiteral("No se puede usar en este sistema: falta el programa que lo corre.")};
}

}  // namespace WorkspaceActionsModel

// A refused start leaves the state untouched; an accepted one drops the old result.
bool ActionTestState::start() {
    if (running_) return false;
    running_ = true;
    result_.reset();
    return true;
}

void ActionTestState::finish(bool ok) {
    running_ = false;
    result_ = ok;
}

}  // namespace ordivo
