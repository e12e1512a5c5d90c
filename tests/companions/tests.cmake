# Test binaries of tests/companions.
find_package(Qt6 6.4 REQUIRED COMPONENTS Test)
ordivo_add_test(companions_tests
  companions/header_button_test.cpp
)
target_link_libraries(companions_tests PRIVATE Qt6::Test)

ordivo_add_test(terminal_tests
  companions/terminal_test.cpp
)
target_compile_definitions(terminal_tests PRIVATE
  ORDIVO_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/fixtures")
