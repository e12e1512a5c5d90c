# Files of src/style, added as they come.
target_sources(ordivo PRIVATE
  style/app_icon_row.cpp style/app_icon_row.h
  style/backgrounds.cpp style/backgrounds.h
  style/field_style.cpp style/field_style.h
  style/glass_button.cpp style/glass_button.h
  style/glass_menu.cpp style/glass_menu.h
  style/glass_segmented.cpp style/glass_segmented.h
  style/glow_symbol.cpp style/glow_symbol.h
  style/hover_button.cpp style/hover_button.h
  style/inline_markdown.cpp style/inline_markdown.h
  style/key_caps.cpp style/key_caps.h
  style/look.cpp style/look.h
  style/mini_grid.cpp style/mini_grid.h
  style/ordivo_icon.cpp style/ordivo_icon.h
  style/painting.cpp style/painting.h
  style/picture_cache.cpp style/picture_cache.h
  style/section_label.cpp style/section_label.h
  style/symbols.cpp style/symbols.h
  style/theme.cpp style/theme.h
  style/tween.h
)
# The application icon artwork, compiled in.
qt_add_resources(ordivo ordivo_style_resources
  PREFIX "/ordivo"
  BASE ${CMAKE_CURRENT_SOURCE_DIR}/../resources/icons
  FILES ${CMAKE_CURRENT_SOURCE_DIR}/../resources/icons/ordivo.svg)
