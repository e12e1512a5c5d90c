# The clipboard history: its store, what it records, and the clip actions;
# the clip fan and its shake; the Lumbra client and its drop panel.
ordivo_add_test(clipboard_tests
  clipboard/clip_history_test.cpp
  clipboard/clip_watch_test.cpp
  clipboard/clip_actions_test.cpp
  clipboard/hostile_texts.h
  clipboard/clip_deck_test.cpp
  clipboard/clip_deck_view_test.cpp
  clipboard/lumbra_texts.h
  clipboard/lumbra_test.cpp
  clipboard/lumbra_drop_test.cpp
  clipboard/shake_recognizer_test.cpp
)
target_link_libraries(clipboard_tests PRIVATE Qt6::Test)

# How long a change to the clipboard history (holding a 1 MB clip) and to a
# capture text index of 1,000 entries takes to reach its file, and how long
# their saves hold the main thread (CTest label bench: ctest -L bench -R stores).
ordivo_add_bench(stores-bench stores.bench 300 clipboard/store_saves_bench.cpp)

# The data detector on 100 KB hostile texts (under 50 ms each) and the clip
# fan over a 5 MB text clip (CTest label bench: not in the ordinary run;
# ctest -L bench -R clipboard).
ordivo_add_bench(clipboard-bench clipboard.bench 600 clipboard/detector_bench.cpp clipboard/hostile_texts.h)
