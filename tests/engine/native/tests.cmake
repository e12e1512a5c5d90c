# Test binaries of tests/engine/native: instant desktop switching.
ordivo_add_test(native_tests
  engine/native/recognizer_test.cpp
  engine/native/instant_spaces_test.cpp
  engine/native/desktop_switch_test.cpp
)
