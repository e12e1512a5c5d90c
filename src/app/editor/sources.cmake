# Files of src/app/editor, added as they come.
target_sources(ordivo PRIVATE
  app/editor/canvas_logic.cpp app/editor/canvas_logic.h
  app/editor/companion_menu.cpp app/editor/companion_menu.h
  app/editor/divider_handle.cpp app/editor/divider_handle.h
  app/editor/edit_toolbar.cpp app/editor/edit_toolbar.h
  app/editor/grid_canvas.cpp app/editor/grid_canvas.h
  app/editor/overlay_controller.cpp app/editor/overlay_controller.h
  app/editor/slot_tile.cpp app/editor/slot_tile.h
)
# The grid editor's controls: toolbar, template menu, mirror buttons,
# companion control, and the logic they draw.
target_sources(ordivo PRIVATE
  app/editor/companion_menu_model.cpp app/editor/companion_menu_model.h
  app/editor/edit_toolbar_model.cpp app/editor/edit_toolbar_model.h
  app/editor/scale_effect.cpp app/editor/scale_effect.h
  app/editor/grid_tools.cpp app/editor/grid_tools.h
  app/editor/mirror_buttons.cpp app/editor/mirror_buttons.h
  app/editor/template_menu.cpp app/editor/template_menu.h
)
