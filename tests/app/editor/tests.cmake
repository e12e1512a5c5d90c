# Test binaries of tests/app/editor: the grid editor's panels and canvas.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(editor_tests
  app/app_state_fixture.h
  app/editor/editor_fixture.h
  app/editor/divider_handle_test.cpp
  app/editor/grid_canvas_test.cpp
  app/editor/overlay_controller_test.cpp
)
target_link_libraries(editor_tests PRIVATE Qt6::Test)
