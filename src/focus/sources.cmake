# Files of src/focus: the focus coach and its calls to Claude Code.
target_sources(ordivo PRIVATE
  focus/claude_once.cpp focus/claude_once.h
  focus/focus_format.cpp focus/focus_format.h
  focus/focus_history.cpp focus/focus_history.h
  focus/focus_json.h
  focus/focus_judge.cpp focus/focus_judge.h
  focus/focus_plan.cpp focus/focus_plan.h
  focus/focus_week.cpp focus/focus_week.h
  focus/tarvo_tab.cpp focus/tarvo_tab.h
  focus/timed_child.cpp focus/timed_child.h
)
