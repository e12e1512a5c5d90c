# The small pieces that captures, the clipboard, the agents and the focus
# coach share: text recognition, the sensitive-text rules, and finding and
# calling the Claude Code program.
ordivo_add_test(shared_text_tests
  captures/capture_text_test.cpp
  clipboard/sensitive_text_test.cpp
  focus/claude_once_test.cpp
)
