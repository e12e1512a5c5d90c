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
add_executable(stores-bench clipboard/store_saves_bench.cpp)
ordivo_target_settings(stores-bench)
target_link_libraries(stores-bench PRIVATE ordivo ordivo_platform_sim ordivo_platform)
target_include_directories(stores-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME stores.bench COMMAND stores-bench)
set_tests_properties(stores.bench PROPERTIES TIMEOUT 300 LABELS bench
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# The data detector on 100 KB hostile texts (under 50 ms each) and the clip
# fan over a 5 MB text clip (CTest label bench: not in the ordinary run;
# ctest -L bench -R clipboard).
add_executable(clipboard-bench clipboard/detector_bench.cpp clipboard/hostile_texts.h)
ordivo_target_settings(clipboard-bench)
target_link_libraries(clipboard-bench PRIVATE ordivo ordivo_platform_sim ordivo_platform)
target_include_directories(clipboard-bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
add_test(NAME clipboard.bench COMMAND clipboard-bench)
set_tests_properties(clipboard.bench PROPERTIES TIMEOUT 600 LABELS bench
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
