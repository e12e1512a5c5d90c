# Files of src/settings: the settings window and its cards.
target_sources(ordivo PRIVATE
  settings/card.cpp
  settings/card.h
  settings/excluded_apps_card.cpp
  settings/excluded_apps_card.h
  settings/setting_switch.cpp
  settings/setting_switch.h
  settings/settings_cards.h
  settings/settings_cards_pending.cpp
  settings/shortcuts_card.cpp
  settings/shortcuts_card.h
  settings/system_card.cpp
  settings/system_card.h
  settings/system_card_text.cpp
  settings/update_row.cpp
  settings/update_row.h
)
