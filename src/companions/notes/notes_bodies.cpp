/*
 * Builds the notes and tasks bodies, each a new view that gets its store from the app state and
 * the sync root as its folder.
 */
#include "app/app_state.h"
#include "companions/companion_bodies.h"
#include "companions/notes/notes_view.h"
#include "companions/notes/sync_folder.h"
#include "companions/notes/tasks_view.h"

namespace ordivo {

QWidget* makeNotesBody(AppState& state, QWidget* parent) {
    return new NotesView(state.notesStore(), SyncFolder::root(), parent);
}

QWidget* makeTasksBody(AppState& state, QWidget* parent) {
    return new TasksView(state.tasksStore(), SyncFolder::root(), parent);
}

}  // namespace ordivo
