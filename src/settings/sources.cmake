# Files of src/settings: the settings window and its cards.
target_sources(ordivo PRIVATE
  settings/card.cpp
  settings/card.h
  settings/settings_cards.h
  settings/settings_cards_pending.cpp
  settings/system_cards_pending.cpp
)
