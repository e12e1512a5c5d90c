# Files of src/settings: the settings window and its cards.
target_sources(ordivo PRIVATE
  settings/captures_card.cpp
  settings/captures_card.h
  settings/card.cpp
  settings/card.h
  settings/clipboard_card.cpp
  settings/clipboard_card.h
  settings/settings_cards.h
  settings/settings_controls.cpp
  settings/settings_controls.h
  settings/slot_apps_editor.cpp
  settings/slot_apps_editor.h
  settings/system_cards_pending.cpp
  settings/workspace_actions_editor.cpp
  settings/workspace_actions_editor.h
  settings/workspace_actions_model.cpp
  settings/workspace_actions_model.h
  settings/workspaces_card.cpp
  settings/workspaces_card.h
  settings/workspaces_card_model.cpp
  settings/workspaces_card_model.h
)
