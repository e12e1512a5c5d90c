# Files of src/finding: the window catalog and the views that find windows.
target_sources(ordivo PRIVATE
  finding/card_scroll.cpp finding/card_scroll.h
  finding/drawer_controller.cpp finding/drawer_controller.h
  finding/drawer_edge.cpp finding/drawer_edge.h
  finding/file_icons.cpp finding/file_icons.h
  finding/palette_action.h
  finding/palette_controller.cpp finding/palette_controller.h
  finding/palette_list.cpp finding/palette_list.h
  finding/palette_row.cpp finding/palette_row.h
  finding/palette_search.cpp finding/palette_search.h
  finding/palette_view.cpp finding/palette_view.h
  finding/palette_view_model.cpp finding/palette_view_model.h
  finding/search_row.cpp finding/search_row.h
  finding/switcher_controller.cpp finding/switcher_controller.h
  finding/window_card.cpp finding/window_card.h
  finding/window_catalog.cpp finding/window_catalog.h
  finding/window_drawer_view.cpp finding/window_drawer_view.h
  finding/window_grid.cpp finding/window_grid.h
  finding/window_grid_model.cpp finding/window_grid_model.h
  finding/window_shots.cpp finding/window_shots.h
  finding/window_switcher_view.cpp finding/window_switcher_view.h
)
