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
