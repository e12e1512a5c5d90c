# The focus coach's logic: plan, judge, history, week figures, formats and the
# Tarvo browser's program (against fake scripts).
ordivo_add_test(focus_tests
  focus/coach_fixture.h
  focus/focus_controller_test.cpp
  focus/focus_format_test.cpp
  focus/focus_history_test.cpp
  focus/focus_panels_test.cpp
  focus/focus_judge_test.cpp
  focus/focus_plan_test.cpp
  focus/focus_views_test.cpp
  focus/focus_week_test.cpp
  focus/tarvo_tab_test.cpp
)
target_compile_definitions(focus_tests PRIVATE
  ORDIVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
target_link_libraries(focus_tests PRIVATE Qt6::Test)
