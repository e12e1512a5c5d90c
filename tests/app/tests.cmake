# Test binaries of tests/app: the application state and its entry.
ordivo_add_test(app_state_tests
  app/app_state_fixture.h
  app/app_state_startup_test.cpp
  app/app_state_workspaces_test.cpp
  app/app_state_layout_test.cpp
  app/hotkey_test.cpp
  app/ordivo_app_test.cpp
  app/status_item_test.cpp
)
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
target_link_libraries(app_state_tests PRIVATE Qt6::Test)

# The program itself: a SIGTERM ends it through the ordinary quit.
add_test(NAME ordivo_quits_on_sigterm
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/quit_on_sigterm_test.sh $<TARGET_FILE:ordivo_app>)
# Without any display it starts all the same, on the offscreen platform.
add_test(NAME ordivo_starts_without_display
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/quit_on_sigterm_test.sh $<TARGET_FILE:ordivo_app>
          --no-display)
# Where it stops at start-up, it says why on stderr.
add_test(NAME ordivo_says_why_it_exits
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/app/early_exit_test.sh $<TARGET_FILE:ordivo_app>)
# On X11 without a window manager, the simulated desktop, and why.
add_test(NAME x11.ordivo_without_window_manager
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/x11/with-xserver.sh --wm none
          sh ${CMAKE_CURRENT_SOURCE_DIR}/app/early_exit_test.sh $<TARGET_FILE:ordivo_app> --no-manager)
set_tests_properties(x11.ordivo_without_window_manager PROPERTIES TIMEOUT 120 LABELS x11)
