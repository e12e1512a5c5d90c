# Files of src/focus: the focus coach and its calls to Claude Code.
target_sources(ordivo PRIVATE
  focus/claude_once.cpp focus/claude_once.h
  focus/focus_block_views.cpp focus/focus_block_views.h
  focus/focus_card.cpp focus/focus_card.h
  focus/focus_controller.cpp focus/focus_controller.h focus/focus_controller_block.cpp
  focus/focus_format.cpp focus/focus_format.h
  focus/focus_history.cpp focus/focus_history.h
  focus/focus_json.h
  focus/focus_judge.cpp focus/focus_judge.h
  focus/focus_panels.cpp focus/focus_panels.h
  focus/focus_parts.cpp focus/focus_parts.h
  focus/focus_planner_view.cpp focus/focus_planner_view.h
  focus/focus_plan.cpp focus/focus_plan.h
  focus/focus_week.cpp focus/focus_week.h
  focus/focus_week_card.cpp focus/focus_week_card.h
  focus/rambel.cpp focus/rambel.h
  focus/tarvo_tab.cpp focus/tarvo_tab.h
  focus/timed_child.cpp focus/timed_child.h
)
# The coach's faces, painted by tools/ordivo-faces.
qt_add_resources(ordivo "rambel" PREFIX "/"
  BASE ${PROJECT_SOURCE_DIR}/resources
  FILES
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-celebrating.png
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-focus.png
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-idea.png
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-suspicious.png
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-thinking.png
    ${PROJECT_SOURCE_DIR}/resources/Rambel/face-working.png)
