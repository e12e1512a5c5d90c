# Test binary of the grid editor's controls (tests/app/editor).
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(editor_controls_tests
  app/app_state_fixture.h
  app/editor/controls_fixture.h
  app/editor/companion_menu_test.cpp
  app/editor/edit_toolbar_test.cpp
  app/editor/grid_tools_test.cpp
)
target_link_libraries(editor_controls_tests PRIVATE Qt6::Test)
target_include_directories(editor_controls_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/app)
