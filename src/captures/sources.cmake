# Files of src/captures: the captures folder, its text and its tools.
target_sources(ordivo PRIVATE
  captures/arrivals.cpp captures/arrivals.h
  captures/capture_index.cpp captures/capture_index.h captures/capture_index_text.cpp
  captures/capture_actions.h
  captures/capture_framing.cpp
  captures/capture_markup.cpp captures/capture_markup.h
  captures/capture_text.cpp captures/capture_tools.h
  captures/captures.cpp captures/captures.h
  captures/graphemes.h
  captures/pin_panel.cpp captures/pin_panel.h
  captures/screenshot_location.cpp captures/screenshot_location.h
)
