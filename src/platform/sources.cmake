# The compositing manager's presence is asked of X11 over xcb.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORDIVO_XCB_COMPOSITOR REQUIRED IMPORTED_TARGET xcb xcb-xfixes)
target_link_libraries(ordivo_platform PRIVATE PkgConfig::ORDIVO_XCB_COMPOSITOR)

target_sources(ordivo_platform PRIVATE
  platform/accessibility.cpp platform/accessibility.h
  platform/applications.h
  platform/audio_output.cpp platform/audio_output.h
  platform/compositor.cpp platform/compositor.h
  platform/desktop_bindings.cpp platform/desktop_bindings.h
  platform/desktop_contrast.cpp platform/desktop_contrast.h
  platform/desktop_entry.cpp platform/desktop_entry.h
  platform/desktop_preferences.cpp platform/desktop_preferences.h
  platform/desktop_switching.h
  platform/desktops.h
  platform/displays.h
  platform/hotkeys.h
  platform/input.h
  platform/linux_applications.cpp
  platform/login_item.h
  platform/notifications.cpp platform/notifications.h
  platform/pasteboard.h
  platform/preferences.h
  platform/primary_selection.cpp platform/primary_selection.h
  platform/process_info.cpp platform/process_info.h
  platform/process_limits.cpp platform/process_limits.h
  platform/process_memory.cpp platform/process_memory.h
  platform/qt_audio_output.cpp platform/qt_audio_output.h
  platform/qt_displays_input.cpp platform/qt_pasteboard.cpp platform/qt_services.h
  platform/screen_capture.cpp platform/screen_capture.h
  platform/system_sound.cpp platform/system_sound.h
  platform/session_notices.cpp platform/session_notices.h
  platform/window_layers.h
  platform/window_server.h
  platform/defaults.cpp platform/defaults.h
  platform/deferred_save.cpp platform/deferred_save.h
  platform/executor.cpp platform/executor.h
  platform/file_dates.cpp platform/file_dates.h
  platform/folder_watch.h
  platform/geometry.cpp platform/geometry.h
  platform/hidden_windows.cpp platform/hidden_windows.h
  platform/json.cpp platform/json.h
  platform/main_loop.cpp platform/main_loop.h
  platform/paths.cpp platform/paths.h
  platform/platform.cpp platform/platform.h
  platform/qt_main_loop.cpp platform/qt_main_loop.h
  platform/text_fold.cpp platform/text_fold.h
  platform/tools.cpp platform/tools.h
  platform/file_manager.cpp platform/file_manager.h
  platform/folder_watch.cpp platform/folder_watch.h
  platform/trash.cpp platform/trash.h
  platform/atspi_elements.cpp platform/atspi_elements.h
)
# Until the folder watcher lands: watches nothing.

# Sleep, wake and power-off from the login manager on the system bus.
target_link_libraries(ordivo_platform PRIVATE Qt6::DBus)

# The X11 desktop backend, on xcb.
include(${CMAKE_CURRENT_LIST_DIR}/x11/sources.cmake)

# The sound output stream.
find_package(Qt6 6.4 REQUIRED COMPONENTS Multimedia)
target_link_libraries(ordivo_platform PRIVATE Qt6::Multimedia)
