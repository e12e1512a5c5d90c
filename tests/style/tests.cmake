# Test binaries of tests/style.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(style_tests
  style/backgrounds_test.cpp
  style/controls_test.cpp
  style/key_caps_test.cpp
  style/look_test.cpp
  style/picture_cache_test.cpp
  style/segmented_test.cpp
  style/symbols_test.cpp
  style/theme_test.cpp
)
target_link_libraries(style_tests PRIVATE Qt6::Test)
