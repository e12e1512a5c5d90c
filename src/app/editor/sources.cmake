# Files of src/app/editor, added as they come.
target_sources(ordivo PRIVATE
  app/editor/canvas_logic.cpp app/editor/canvas_logic.h
  app/editor/companion_menu.cpp app/editor/companion_menu.h
  app/editor/divider_handle.cpp app/editor/divider_handle.h
  app/editor/edit_toolbar.cpp app/editor/edit_toolbar.h
  app/editor/grid_canvas.cpp app/editor/grid_canvas.h
  app/editor/overlay_controller.cpp app/editor/overlay_controller.h
  app/editor/slot_tile.cpp app/editor/slot_tile.h
  app/editor/tween.h
)
