find_package(PkgConfig REQUIRED)
pkg_check_modules(ORDIVO_XCB REQUIRED IMPORTED_TARGET xcb xcb-res)
# Hot keys and input: keyboard map, raw events, barriers, posted events.
pkg_check_modules(ORDIVO_XCB_INPUT REQUIRED IMPORTED_TARGET
  xcb-xkb xcb-keysyms xcb-xinput xcb-xfixes xcb-xtest xcb-shape)
target_sources(ordivo_platform PRIVATE
  platform/x11/x11_accessibility.cpp
  platform/x11/x11_backend.cpp platform/x11/x11_backend.h
  platform/x11/x11_events.cpp platform/x11/x11_internal.h
  platform/x11/x11_hidden.cpp
  platform/x11/x11_services.cpp platform/x11/x11_services.h
  platform/x11/x11_connection.cpp platform/x11/x11_connection.h
  platform/x11/x11_protocol.cpp platform/x11/x11_protocol.h
  platform/x11/x11_platform.cpp platform/x11/x11_platform.h
  platform/x11/x11_panel_props.cpp
  platform/x11/x11_keymap.cpp platform/x11/x11_keymap.h
  platform/x11/x11_input_hub.cpp platform/x11/x11_input_hub.h
  platform/x11/x11_hotkeys.cpp platform/x11/x11_input.cpp platform/x11/x11_input.h
  platform/x11/x11_input_scroll.cpp platform/x11/x11_input_scroll.h
  platform/x11/x11_local_monitors.cpp platform/x11/x11_local_monitors.h
  platform/x11/x11_desktop_switching.cpp platform/x11/x11_desktop_switching.h
  platform/x11/x11_switch_rules.cpp platform/x11/x11_switch_rules.h
  platform/x11/x11_window_manager.cpp platform/x11/x11_window_manager.h
)
target_link_libraries(ordivo_platform PRIVATE PkgConfig::ORDIVO_XCB PkgConfig::ORDIVO_XCB_INPUT)

# Pictures: windows kept in off-screen pixmaps, large reads through shared memory.
pkg_check_modules(ORDIVO_XCB_CAPTURE REQUIRED IMPORTED_TARGET xcb-composite xcb-shm)
target_sources(ordivo_platform PRIVATE
  platform/x11/x11_capture.cpp platform/x11/x11_capture.h
)
target_link_libraries(ordivo_platform PRIVATE PkgConfig::ORDIVO_XCB_CAPTURE)
