# The small pieces that captures, the clipboard, the agents and the focus
# coach share: text recognition, the sensitive-text rules, and finding and
# calling the Claude Code program.
ordivo_add_test(shared_text_tests
  captures/capture_files.h
  captures/capture_text_test.cpp
  clipboard/sensitive_text_test.cpp
  focus/claude_once_test.cpp
)

# The captures folder, its text index and the downloads list, on a temporary
# home with the simulated desktop.
ordivo_add_test(captures_tests
  captures/arrivals_test.cpp
  captures/capture_actions_test.cpp
  captures/capture_files.h
  captures/capture_index_test.cpp
  captures/captures_test.cpp
  captures/shelf_test.cpp
)

# Main-thread time, total time and memory while 200 screenshots are indexed
# (CTest label bench: not in the ordinary run; ctest -L bench -R captures).
ordivo_add_bench(captures-bench captures.bench 900 captures/capture_index_bench.cpp captures/capture_files.h)
