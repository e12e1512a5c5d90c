# Test binaries of tests/finding.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(finding_views_tests
  finding/finding_views_test.cpp
  finding/palette_search_test.cpp
  finding/palette_view_model_test.cpp
  finding/window_grid_model_test.cpp
)
target_link_libraries(finding_views_tests PRIVATE Qt6::Test)
