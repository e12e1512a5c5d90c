# Files of src/settings: the settings window and its cards.
target_sources(ordivo PRIVATE
  settings/appearance_card.cpp
  settings/appearance_card.h
  settings/card.cpp
  settings/card.h
  settings/excluded_apps_card.cpp
  settings/excluded_apps_card.h
  settings/monitors_card.cpp
  settings/monitors_card.h
  settings/setting_slider.cpp
  settings/setting_slider.h
  settings/setting_switch.cpp
  settings/setting_switch.h
  settings/settings_cards.h
  settings/settings_cards_pending.cpp
  settings/settings_view.cpp
  settings/settings_view.h
  settings/settings_window.cpp
  settings/settings_window.h
  settings/shortcuts_card.cpp
  settings/shortcuts_card.h
  settings/system_card.cpp
  settings/system_card.h
  settings/system_card_text.cpp
  settings/update_row.cpp
  settings/update_row.h
)
