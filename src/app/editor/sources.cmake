# Files of src/app/editor, added as they come.
target_sources(ordivo PRIVATE
  app/editor/companion_menu.cpp app/editor/companion_menu.h
  app/editor/edit_toolbar.cpp app/editor/edit_toolbar.h
)
