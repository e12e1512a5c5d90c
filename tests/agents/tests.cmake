# The agent server: its transport over loopback sockets, its JSON-RPC methods
# and its tools on the simulated desktop.
ordivo_add_test(agents_tests
  agents/ask_bubble_test.cpp
  agents/ask_view_test.cpp
  agents/mcp_client.h
  agents/mcp_server_test.cpp
  agents/mcp_tools_test.cpp
  agents/pointer_test.cpp
  captures/capture_files.h
)

# The agent server on a simulated desktop, served to programs outside the
# test binaries.
add_executable(agents-sim-server agents/sim_desktop_server.cpp agents/sim_desktop_server.h)
ordivo_target_settings(agents-sim-server)
target_link_libraries(agents-sim-server PRIVATE ordivo ordivo_platform_sim ordivo_platform)
target_include_directories(agents-sim-server PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
# The transport's tests start it as a process with fewer open files.
add_dependencies(agents_tests agents-sim-server)
target_compile_definitions(agents_tests PRIVATE
  ORDIVO_SIM_SERVER="$<TARGET_FILE:agents-sim-server>")

# The protocol's own TypeScript client connects, lists the tools and lists
# the windows (skipped, code 77, when npm cannot install it).
add_test(NAME agents.sdk_client
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/agents/sdk_client_test.sh
                 $<TARGET_FILE:agents-sim-server> ${CMAKE_BINARY_DIR})
set_tests_properties(agents.sdk_client PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                     ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# Requests per second and median latency of tools/list and list_windows, 50
# simulated windows, 8 clients (CTest label bench; ctest -L bench -R agents).
ordivo_add_bench(agents-bench agents.bench 600 agents/mcp_bench.cpp agents/mcp_client.h agents/sim_desktop_server.h)
