# Files of src/focus: the focus coach and its calls to Claude Code.
target_sources(ordivo PRIVATE
  focus/claude_once.cpp focus/claude_once.h
)
