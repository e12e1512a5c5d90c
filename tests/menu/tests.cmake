# Test binaries of tests/menu.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(menu_tests
  menu/key_caps_test.cpp
)
target_link_libraries(menu_tests PRIVATE Qt6::Test)

ordivo_add_test(onboarding_tests
  menu/onboarding_test.cpp
)
target_link_libraries(onboarding_tests PRIVATE Qt6::Test)
