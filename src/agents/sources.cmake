# Files of src/agents: the agent bridge and the question bubble.
target_sources(ordivo PRIVATE
  agents/ask_bubble.cpp agents/ask_bubble.h
)
