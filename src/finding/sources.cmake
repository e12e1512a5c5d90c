# Files of src/finding: the window catalog and the views that find windows.
target_sources(ordivo PRIVATE
  finding/window_catalog.cpp finding/window_catalog.h
  finding/window_shots.cpp finding/window_shots.h
)
