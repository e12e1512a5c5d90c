# Files of src/captures: the captures folder, its text and its tools.
target_sources(ordivo PRIVATE
  captures/capture_text.cpp captures/capture_tools.h
)
