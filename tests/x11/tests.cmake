# The X11 tests: each binary runs on a private Xvfb with openbox
# (x11/with-xserver.sh), so they run in parallel with everything else.
find_package(PkgConfig REQUIRED)
pkg_check_modules(ORDIVO_TEST_XCB REQUIRED IMPORTED_TARGET xcb)
pkg_check_modules(ORDIVO_TEST_XTEST REQUIRED IMPORTED_TARGET xcb-xtest)

# Our own X client, whose hints and properties each test chooses.
add_executable(ordivo-x11-client x11/test_client.cpp)
ordivo_target_settings(ordivo-x11-client)
target_link_libraries(ordivo-x11-client PRIVATE PkgConfig::ORDIVO_TEST_XCB)

add_library(ordivo_x11_test_support STATIC x11/x11_support.cpp)
ordivo_target_settings(ordivo_x11_test_support)
target_link_libraries(ordivo_x11_test_support PUBLIC ordivo ordivo_platform ordivo_test_main
                      PkgConfig::ORDIVO_TEST_XCB PkgConfig::ORDIVO_TEST_XTEST GTest::gtest)
target_compile_definitions(ordivo_x11_test_support PUBLIC
  ORDIVO_X11_CLIENT="$<TARGET_FILE:ordivo-x11-client>")
add_dependencies(ordivo_x11_test_support ordivo-x11-client)

set(ORDIVO_X11_WRAPPER ${CMAKE_CURRENT_SOURCE_DIR}/x11/with-xserver.sh)

# ordivo_add_x11_test(NAME LABEL SOURCES...): one GoogleTest binary on its
# own X server, registered as one CTest test with the label.
function(ordivo_add_x11_test name label)
  add_executable(${name} ${ARGN})
  ordivo_target_settings(${name})
  target_link_libraries(${name} PRIVATE ordivo_x11_test_support GTest::gtest)
  ordivo_reuse_pch(${name} ordivo_test_main)
  add_test(NAME x11.${name} COMMAND ${ORDIVO_X11_WRAPPER} $<TARGET_FILE:${name}>)
  set_tests_properties(x11.${name} PROPERTIES TIMEOUT 180 LABELS ${label})
endfunction()

# ordivo_x11_test_beside(NAME MANAGER [WRAPPER OPTIONS...]): runs the binary
# NAME once more, beside another window manager (and, with --compositor,
# a compositing manager), as the CTest test x11.NAME.MANAGER[.COMPOSITOR].
function(ordivo_x11_test_beside name wm)
  set(test_name x11.${name}.${wm})
  cmake_parse_arguments(PARSE_ARGV 2 opt "" "COMPOSITOR" "")
  set(extra)
  if(opt_COMPOSITOR)
    set(test_name ${test_name}.${opt_COMPOSITOR})
    set(extra --compositor ${opt_COMPOSITOR})
  endif()
  add_test(NAME ${test_name}
           COMMAND ${ORDIVO_X11_WRAPPER} --wm ${wm} ${extra} $<TARGET_FILE:${name}>)
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 180 LABELS x11)
endfunction()

ordivo_add_x11_test(x11_placement_tests x11 x11/placement_test.cpp)
ordivo_add_x11_test(x11_notification_tests x11 x11/notifications_test.cpp x11/clipboard_test.cpp
                    x11/process_index_test.cpp)
# Processes told apart by _NET_WM_PID alone, on a server that cannot name
# a client's process.
add_test(NAME x11.x11_notification_tests.without-xres
         COMMAND ${ORDIVO_X11_WRAPPER} --without X-Resource
                 $<TARGET_FILE:x11_notification_tests> --gtest_filter=ProcessIndexTest.*)
set_tests_properties(x11.x11_notification_tests.without-xres PROPERTIES TIMEOUT 180 LABELS x11)
ordivo_add_x11_test(x11_engine_tests x11 x11/engine_test.cpp x11/hidden_windows_test.cpp)
# The program itself, started and ended by the tests of hidden windows.
target_link_libraries(x11_engine_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
target_compile_definitions(x11_engine_tests PRIVATE ORDIVO_APP="$<TARGET_FILE:ordivo_app>")
add_dependencies(x11_engine_tests ordivo_app)
ordivo_add_x11_test(x11_window_index_tests x11 x11/window_index_test.cpp)
# The engine beside managers that place windows and managers that tile them.
ordivo_add_x11_test(x11_tiling_tests x11 x11/tiling_test.cpp)
ordivo_x11_test_beside(x11_tiling_tests i3)
ordivo_x11_test_beside(x11_tiling_tests bspwm)
# Starts and stops openbox itself, on a server without a manager.
add_executable(x11_manager_restart_tests x11/manager_restart_test.cpp)
ordivo_target_settings(x11_manager_restart_tests)
target_link_libraries(x11_manager_restart_tests PRIVATE ordivo_x11_test_support GTest::gtest)
target_compile_definitions(x11_manager_restart_tests PRIVATE
  ORDIVO_OPENBOX_RC="${CMAKE_CURRENT_SOURCE_DIR}/x11/openbox-rc.xml")
add_test(NAME x11.x11_manager_restart_tests
         COMMAND ${ORDIVO_X11_WRAPPER} --wm none $<TARGET_FILE:x11_manager_restart_tests>)
set_tests_properties(x11.x11_manager_restart_tests PROPERTIES TIMEOUT 180 LABELS x11)
ordivo_add_x11_test(x11_panels_tests x11 x11/panels_test.cpp x11/editor_test.cpp
                    x11/palette_test.cpp x11/pin_panel_test.cpp x11/lumbra_drop_test.cpp
                    x11/clip_deck_test.cpp x11/bar_shadow_test.cpp x11/notes_test.cpp)
target_link_libraries(x11_panels_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
# The clip fan pastes into a GTK text field too.
target_compile_definitions(x11_panels_tests PRIVATE
  ORDIVO_GTK_FIELD="${CMAKE_CURRENT_SOURCE_DIR}/x11/gtk_field.py")
ordivo_add_x11_test(x11_menu_panel_tests x11 x11/menu_panel_test.cpp
                    x11/settings_window_test.cpp)
target_link_libraries(x11_menu_panel_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
ordivo_add_x11_test(x11_capture_tests x11 x11/capture_test.cpp)
target_include_directories(x11_capture_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
# The same service on a server without the extensions it prefers.
add_executable(x11_capture_fallback_tests x11/capture_fallback_test.cpp)
ordivo_target_settings(x11_capture_fallback_tests)
target_link_libraries(x11_capture_fallback_tests PRIVATE ordivo_x11_test_support GTest::gtest)
target_include_directories(x11_capture_fallback_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_test(NAME x11.x11_capture_fallback_tests
         COMMAND ${ORDIVO_X11_WRAPPER} --without COMPOSITE --without MIT-SHM
                 $<TARGET_FILE:x11_capture_fallback_tests>)
set_tests_properties(x11.x11_capture_fallback_tests PROPERTIES TIMEOUT 180 LABELS x11)
ordivo_add_x11_test(x11_input_tests x11 x11/input_test.cpp x11/pointer_test.cpp)
target_link_libraries(x11_input_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
# The pointer's test describes a GTK button through the accessibility bus.
target_link_libraries(x11_input_tests PRIVATE Qt6::DBus)
target_compile_definitions(x11_input_tests PRIVATE
  ORDIVO_ATSPI_BUTTON="${CMAKE_CURRENT_SOURCE_DIR}/x11/atspi_button.py")
# The window drawer at a screen edge and the Alt+Tab switcher.
ordivo_add_x11_test(x11_drawer_tests x11 x11/drawer_test.cpp)
target_link_libraries(x11_drawer_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
# The drawer beside a manager that keeps the keyboard focus its own way
# (it holds Alt+Tab itself, so the switcher's tests stay with openbox).
add_test(NAME x11.x11_drawer_tests.xfwm4
         COMMAND ${ORDIVO_X11_WRAPPER} --wm xfwm4 $<TARGET_FILE:x11_drawer_tests>
                 --gtest_filter=DrawerX11Test.Resting*:DrawerX11Test.TheKey*)
set_tests_properties(x11.x11_drawer_tests.xfwm4 PROPERTIES TIMEOUT 180 LABELS x11)

# Benchmarks: tests/x11/bench.sh runs them side by side (CTest label bench,
# left out of the normal run).
add_executable(ordivo-x11-bench x11/bench.cpp)
ordivo_target_settings(ordivo-x11-bench)
target_link_libraries(ordivo-x11-bench PRIVATE ordivo_x11_test_support)
add_executable(ordivo-x11-capture-bench x11/capture_bench.cpp)
ordivo_target_settings(ordivo-x11-capture-bench)
target_link_libraries(ordivo-x11-capture-bench PRIVATE ordivo_x11_test_support)
target_include_directories(ordivo-x11-capture-bench PRIVATE ${PROJECT_SOURCE_DIR}/src)
add_test(NAME x11.bench COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/bench.sh ${CMAKE_BINARY_DIR})
set_tests_properties(x11.bench PROPERTIES TIMEOUT 900 LABELS bench)
ordivo_add_x11_test(x11_instant_spaces_tests x11 x11/instant_spaces_test.cpp)
target_link_libraries(x11_instant_spaces_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
ordivo_add_x11_test(x11_terminal_tests x11 x11/terminal_test.cpp)
ordivo_add_x11_test(x11_onboarding_tests x11 x11/onboarding_test.cpp)
# The window catalog through its command-line tool, on real clients.
ordivo_add_x11_test(x11_catalog_tests x11 x11/catalog_test.cpp)
target_include_directories(x11_catalog_tests PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(x11_catalog_tests PRIVATE
  ORDIVO_WINDOWS_TOOL="$<TARGET_FILE:ordivo-windows>")
add_dependencies(x11_catalog_tests ordivo-windows)
# Our panels' looks and places, beside two window managers.
ordivo_add_x11_test(x11_look_tests x11 x11/look_test.cpp)
ordivo_x11_test_beside(x11_look_tests xfwm4)
ordivo_x11_test_beside(x11_look_tests openbox COMPOSITOR picom)
# Our panels beside a manager that reads their hints its own way.
ordivo_x11_test_beside(x11_panels_tests xfwm4)
ordivo_x11_test_beside(x11_menu_panel_tests xfwm4)
# Click-through panels under a compositing manager, and beside a manager
# that never gives a client's input shape to its frame.
ordivo_x11_test_beside(x11_panels_tests openbox COMPOSITOR picom)
ordivo_x11_test_beside(x11_panels_tests fluxbox)
# Beside fluxbox, under the load of the other X servers, the input focus
# sometimes lands on another window of ours after a click on a pinned panel,
# and its Ctrl+C goes astray: this run has the machine to itself.
set_tests_properties(x11.x11_panels_tests.fluxbox PROPERTIES RUN_SERIAL TRUE)
# The panels' shadows and the fan's cards under a second compositing manager.
add_test(NAME x11.x11_panels_tests.openbox.xcompmgr
         COMMAND ${ORDIVO_X11_WRAPPER} --compositor xcompmgr $<TARGET_FILE:x11_panels_tests>
                 --gtest_filter=PaletteX11Test.*:LumbraDropX11Test.*:ClipDeckX11Test.*:BarShadowX11Test.*)
set_tests_properties(x11.x11_panels_tests.openbox.xcompmgr PROPERTIES TIMEOUT 180 LABELS x11)
ordivo_add_x11_test(x11_focus_tests x11 x11/focus_coach_test.cpp)
target_link_libraries(x11_focus_tests PRIVATE PkgConfig::ORDIVO_TEST_XTEST)
