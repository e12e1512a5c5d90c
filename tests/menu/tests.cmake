# Test binaries of tests/menu.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(menu_tests
  menu/key_sounds_test.cpp
  menu/dev_snapshot_test.cpp
)
target_link_libraries(menu_tests PRIVATE Qt6::Test)
ordivo_add_test(menu_panel_tests
  menu/menu_panel_test.cpp
  menu/workspace_chips_test.cpp
)
target_link_libraries(menu_panel_tests PRIVATE Qt6::Test)

# The updater against a local release server, and the update card.
ordivo_add_test(updater_tests
  menu/updater_test.cpp
  menu/updater_test_fixture.h
  menu/updater_test_install.cpp
  menu/updater_test_server.h
  menu/update_card_test.cpp
)

ordivo_add_test(onboarding_tests
  menu/onboarding_test.cpp
)
target_link_libraries(onboarding_tests PRIVATE Qt6::Test)

# Peak memory while the updater downloads 1 GiB (CTest label bench: not in
# the ordinary run; ctest -L bench -R updater).
ordivo_add_bench(updater-bench updater.bench 600 menu/updater_bench.cpp menu/updater_test_server.h)
