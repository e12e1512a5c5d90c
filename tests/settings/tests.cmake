# The settings window's cards on the simulated desktop.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(settings_tests
  settings/appearance_card_test.cpp
  settings/captures_card_test.cpp
  settings/clipboard_card_test.cpp
  settings/excluded_apps_card_test.cpp
  settings/monitors_card_test.cpp
  settings/settings_fixture.h
  settings/settings_window_test.cpp
  settings/shortcuts_card_test.cpp
  settings/slot_apps_editor_test.cpp
  settings/system_card_test.cpp
  settings/update_row_test.cpp
  settings/workspace_actions_editor_test.cpp
  settings/workspaces_card_test.cpp
)
target_link_libraries(settings_tests PRIVATE Qt6::Test)
