# Test binaries of tests/app/panels.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(panels_tests
  app/panels/app_icons_test.cpp
  app/panels/floating_panel_test.cpp
  app/panels/panel_compositing_test.cpp
  app/panels/focus_border_test.cpp
)
target_link_libraries(panels_tests PRIVATE Qt6::Test)
