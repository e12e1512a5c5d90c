# The agent server: its transport over loopback sockets, its JSON-RPC methods
# and its tools on the simulated desktop.
ordivo_add_test(agents_tests
  agents/mcp_client.h
  agents/mcp_server_test.cpp
  agents/mcp_tools_test.cpp
  captures/capture_files.h
)
