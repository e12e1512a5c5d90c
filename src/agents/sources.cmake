# Files of src/agents: the agent bridge and the question bubble.
target_sources(ordivo PRIVATE
  agents/ask_bubble.cpp agents/ask_bubble.h
  agents/ask_model.cpp agents/ask_model.h
  agents/ask_view.cpp agents/ask_view.h
)
target_sources(ordivo PRIVATE
  agents/mcp_capture_tools.cpp agents/mcp_clip_tools.cpp
  agents/mcp_tools.cpp agents/mcp_tools.h agents/mcp_tools_internal.h
  agents/mcp_window_tools.cpp
  agents/ordivo_mcp.cpp agents/ordivo_mcp.h agents/ordivo_mcp_rpc.cpp
  agents/pointed.cpp agents/pointed.h
  agents/point_flash.cpp agents/point_flash.h
  agents/pointer_controller.cpp agents/pointer_controller.h agents/pointer_marks.cpp
)
