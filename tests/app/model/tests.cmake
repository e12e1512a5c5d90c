# Test binaries of tests/app/model.
ordivo_add_test(model_tests
  app/model/workspace_fixture.h
  app/model/grid_test.cpp
  app/model/layout_edit_test.cpp
  app/model/workspace_model_test.cpp
  app/model/workspace_repair_test.cpp
  app/model/workspace_store_test.cpp
)
target_compile_definitions(model_tests PRIVATE ORDIVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
