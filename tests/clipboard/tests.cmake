# The clipboard history: its store, what it records, and the clip actions;
# the clip fan and its shake; the Lumbra client and its drop panel.
ordivo_add_test(clipboard_tests
  clipboard/clip_history_test.cpp
  clipboard/clip_watch_test.cpp
  clipboard/clip_actions_test.cpp
  clipboard/clip_deck_test.cpp
  clipboard/clip_deck_view_test.cpp
  clipboard/lumbra_texts.h
  clipboard/lumbra_test.cpp
  clipboard/lumbra_drop_test.cpp
  clipboard/shake_recognizer_test.cpp
)
target_link_libraries(clipboard_tests PRIVATE Qt6::Test)
