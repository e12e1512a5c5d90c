# Test binaries of tests/platform/x11: the pure parts of the X11 backend (no
# X server needed).
ordivo_add_test(x11_protocol_tests
  platform/x11/x11_protocol_test.cpp
  platform/x11/x11_keymap_test.cpp
  platform/x11/x11_switch_rules_test.cpp
  platform/x11/x11_input_scroll_test.cpp
)
