# Test binaries of tests/finding.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(finding_views_tests
  finding/drawer_test.cpp
  finding/finding_views_test.cpp
  finding/palette_controller_test.cpp
  finding/palette_search_test.cpp
  finding/palette_view_model_test.cpp
  finding/switcher_test.cpp
  finding/window_grid_model_test.cpp
)
target_link_libraries(finding_views_tests PRIVATE Qt6::Test)
ordivo_add_test(finding_catalog_tests
  finding/window_catalog_test.cpp
  finding/window_shots_test.cpp
)

# The catalog's cost on a 500-window simulated desktop (label bench: left out
# of the normal run).
add_test(NAME bench.catalog COMMAND ordivo-bench-catalog --seconds 5)
set_tests_properties(bench.catalog PROPERTIES LABELS bench ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The palette's keystrokes at 50,000 entries and its opening over 500
# windows (label bench: left out of the normal run).
add_test(NAME bench.palette COMMAND ordivo-bench-palette --rounds 5)
set_tests_properties(bench.palette PROPERTIES LABELS bench ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
