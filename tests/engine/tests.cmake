# Test binaries of tests/engine.
ordivo_add_test(engine_tests
  engine/claim_test.cpp
  engine/placement_test.cpp
  engine/reserve_test.cpp
  engine/strip_drag_test.cpp
)
