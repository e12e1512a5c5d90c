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

# The shelf: the captures and downloads tabs of the captures companion.
target_sources(ordivo PRIVATE
  captures/shelf/arrivals_view.cpp captures/shelf/arrivals_view.h
  captures/shelf/capture_card.cpp captures/shelf/capture_card.h
  captures/shelf/capture_thumb.cpp captures/shelf/capture_thumb.h
  captures/shelf/drying_view.cpp captures/shelf/drying_view.h
  captures/shelf/search_field.cpp captures/shelf/search_field.h
  captures/shelf/shelf_filter.cpp captures/shelf/shelf_filter.h
  captures/shelf/thumbnails.cpp captures/shelf/thumbnails.h
  captures/shelf/tile_grid.cpp captures/shelf/tile_grid.h
)
# First pages of PDF files for the download tiles.
pkg_check_modules(ORDIVO_POPPLER REQUIRED IMPORTED_TARGET poppler-qt6)
target_link_libraries(ordivo PRIVATE PkgConfig::ORDIVO_POPPLER)
