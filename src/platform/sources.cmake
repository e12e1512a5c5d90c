target_sources(ordivo_platform PRIVATE
  platform/defaults.cpp platform/defaults.h
  platform/executor.cpp platform/executor.h
  platform/geometry.cpp platform/geometry.h
  platform/json.cpp platform/json.h
  platform/main_loop.cpp platform/main_loop.h
  platform/paths.cpp platform/paths.h
  platform/platform.cpp platform/platform.h
  platform/qt_main_loop.cpp platform/qt_main_loop.h
  platform/tools.cpp platform/tools.h
)
