# Files of src/companions: the companion panels, the terminal companion and
# the bars over slots.
target_sources(ordivo PRIVATE
  companions/bar_painting.cpp companions/bar_painting.h
  companions/companion_bodies.h
  companions/companion_controller.cpp companions/companion_controller.h
  companions/companion_panel.cpp companions/companion_panel.h
  companions/header_button.cpp companions/header_button.h
  companions/strip_bar_view.cpp companions/strip_bar_view.h
  companions/tab_bar_controller.cpp companions/tab_bar_controller.h
  companions/tab_bar_model.cpp companions/tab_bar_model.h
  companions/tab_bar_views.cpp companions/tab_bar_views.h
  companions/terminal_header.cpp companions/terminal_header.h
)

# The notes and tasks companions: the sync folder, the two stores and their views.
target_sources(ordivo PRIVATE
  companions/companion_bodies.h
  companions/notes/field_style.cpp companions/notes/field_style.h
  companions/notes/note_editor.cpp companions/notes/note_editor.h
  companions/notes/note_session.cpp companions/notes/note_session.h
  companions/notes/notes_bodies.cpp
  companions/notes/notes_store.cpp companions/notes/notes_store.h
  companions/notes/notes_view.cpp companions/notes/notes_view.h
  companions/notes/page_slide.cpp companions/notes/page_slide.h
  companions/notes/relative_date.cpp companions/notes/relative_date.h
  companions/notes/sync_badge.cpp companions/notes/sync_badge.h
  companions/notes/sync_folder.cpp companions/notes/sync_folder.h
  companions/notes/tasks_store.cpp companions/notes/tasks_store.h
  companions/notes/tasks_view.cpp companions/notes/tasks_view.h
)
