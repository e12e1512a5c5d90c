# Test binaries of tests/engine.
ordivo_add_test(engine_tests
  engine/placement_test.cpp
)
