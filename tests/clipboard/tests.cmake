# The clipboard history: its store, what it records, and the clip actions.
ordivo_add_test(clipboard_tests
  clipboard/clip_history_test.cpp
  clipboard/clip_watch_test.cpp
  clipboard/clip_actions_test.cpp
)
target_link_libraries(clipboard_tests PRIVATE Qt6::Test)
