# Test binaries of tests/engine.
ordivo_add_test(engine_tests
  engine/claim_test.cpp
  engine/commands_test.cpp
  engine/placement_test.cpp
  engine/manager_refusal_test.cpp
  engine/reserve_test.cpp
  engine/strip_drag_test.cpp
  engine/dock_lock_test.cpp
)

# The ordivo-sim engine scenarios run as tests: each must print what it shows.
function(ordivo_sim_scenario name expected)
  add_test(NAME sim.${name}
    COMMAND ordivo-sim ${PROJECT_SOURCE_DIR}/tools/ordivo-sim/scenarios/${name}.json)
  set_tests_properties(sim.${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    PASS_REGULAR_EXPRESSION "${expected}")
endfunction()

ordivo_sim_scenario(engine-two-apps "BBBBBBBB: \\[com.example.browser «Inicio»\\]")
ordivo_sim_scenario(engine-put-back "main.c» \\(8.0, 33.0, 948.0, 1039.0\\)")
ordivo_sim_scenario(engine-quit-forgets "22.00  cerraste com.example.editor")
ordivo_sim_scenario(engine-strip-parks "«uno» \\(8.0, 1079.0, 952.0, 1023.0\\)")
ordivo_sim_scenario(engine-shift-drag "BBBBBBBB: \\[com.example.editor «main.c»\\]")

# The built-in scenario of scripts/run.sh, with the application's start-up.
add_test(NAME sim.default-startup
  COMMAND ordivo-sim ${PROJECT_SOURCE_DIR}/resources/scenarios/default.json)
set_tests_properties(sim.default-startup PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
  PASS_REGULAR_EXPRESSION "monitores=\\[\"Pantalla integrada\", \"Monitor externo\"\\].*AAAAAAAA: \\[com.example.editor «main.c»\\]")

# Scenarios whose whole output was reviewed: the runner must print it again.
function(ordivo_sim_expected name)
  add_test(NAME sim.${name}
    COMMAND sh -c "\"$1\" \"$2\" | diff -u \"$3\" -" sh
            $<TARGET_FILE:ordivo-sim>
            ${PROJECT_SOURCE_DIR}/tools/ordivo-sim/scenarios/${name}.json
            ${PROJECT_SOURCE_DIR}/tools/ordivo-sim/scenarios/${name}.expected)
  set_tests_properties(sim.${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

ordivo_sim_expected(engine-second-tab)
ordivo_sim_expected(focus-border)
ordivo_sim_expected(strip-scroll)

ordivo_add_test(window_index_tests engine/window_index_test.cpp)

ordivo_add_test(strip_controls_tests
  engine/strip_scroll_test.cpp
  engine/strip_controller_test.cpp
)
