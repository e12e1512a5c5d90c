# Files of src/menu: the menu panel, the updater, the first-run guide and
# their small views.
target_sources(ordivo PRIVATE
  menu/key_caps.cpp menu/key_caps.h
  menu/menu_panel.cpp menu/menu_panel.h
  menu/menu_panel_model.cpp menu/menu_panel_model.h
  menu/menu_panel_parts.cpp menu/menu_panel_parts.h
  menu/update_card.cpp menu/update_card.h
  menu/updater.cpp menu/updater.h
  menu/workspace_chips.cpp menu/workspace_chips.h
)
