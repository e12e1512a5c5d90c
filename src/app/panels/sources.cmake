# Files of src/app/panels, added as they come.
target_sources(ordivo PRIVATE
  app/panels/app_icons.cpp app/panels/app_icons.h
  app/panels/floating_panel.cpp app/panels/floating_panel.h
  app/panels/screen_space.cpp app/panels/screen_space.h
  app/panels/focus_border.cpp app/panels/focus_border.h
)
