# Test binaries of tests/app/model.
ordivo_add_test(model_tests
  app/model/workspace_store_test.cpp
)
target_compile_definitions(model_tests PRIVATE ORDIVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
