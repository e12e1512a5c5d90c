# Test binaries of tests/companions.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(companions_tests
  companions/companion_controller_test.cpp
  companions/header_button_test.cpp
  companions/folder_watch_test.cpp
  companions/notes_fixture.h
  companions/notes_store_test.cpp
  companions/notes_view_test.cpp
  companions/tasks_store_test.cpp
  companions/tasks_view_test.cpp
)
target_link_libraries(companions_tests PRIVATE Qt6::Test)

ordivo_add_test(terminal_tests
  companions/terminal_test.cpp
)
ordivo_add_test(tab_bar_tests
  companions/fake_tmux.h
  companions/tab_bar_controller_test.cpp
  companions/tab_bar_model_test.cpp
  companions/tab_bar_views_test.cpp
)
target_link_libraries(tab_bar_tests PRIVATE Qt6::Test)
target_compile_definitions(terminal_tests PRIVATE
  ORDIVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
