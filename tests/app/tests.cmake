# Test binaries of tests/app: the application state and its entry.
ordivo_add_test(app_state_tests
  app/app_state_fixture.h
  app/app_state_startup_test.cpp
  app/app_state_workspaces_test.cpp
  app/app_state_layout_test.cpp
  app/ordivo_app_test.cpp
)
