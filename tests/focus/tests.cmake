# The focus coach's logic: plan, judge, history, week figures, formats and the
# Tarvo browser's program (against fake scripts).
ordivo_add_test(focus_tests
  focus/focus_format_test.cpp
  focus/focus_history_test.cpp
  focus/focus_judge_test.cpp
  focus/focus_plan_test.cpp
  focus/focus_week_test.cpp
  focus/tarvo_tab_test.cpp
)
