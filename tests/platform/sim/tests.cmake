# Test binaries of tests/platform/sim.

# The simulated desktop, the Qt/XDG desktop services, and the screens,
# desktops and accessibility helpers of the system code.
ordivo_add_test(desktop_tests
  platform/real_services_test.cpp
  app/screens_spaces_test.cpp
  app/ax_test.cpp
  platform/sim/desktop_test.cpp
  platform/sim/scenario_test.cpp
  platform/sim/desktop_index_test.cpp
  platform/sim/process_test.cpp
)
target_compile_definitions(desktop_tests PRIVATE
  ORDIVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# The scenario runner prints what it printed when its output was reviewed.
function(ordivo_sim_expected test scenario)
  add_test(NAME ${test}
    COMMAND sh -c "\"$1\" \"$2\" | diff -u \"$3\" -" sh
            $<TARGET_FILE:ordivo-sim>
            ${PROJECT_SOURCE_DIR}/tools/ordivo-sim/scenarios/${scenario}.json
            ${PROJECT_SOURCE_DIR}/tools/ordivo-sim/scenarios/${scenario}.expected)
endfunction()
ordivo_sim_expected(ordivo_sim_two_monitors two-monitors)
# A launched application leaves the trust and the desktops as they were.
ordivo_sim_expected(ordivo_sim_launch_untrusted_shared launch-untrusted-shared)
