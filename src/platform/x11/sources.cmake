find_package(PkgConfig REQUIRED)
pkg_check_modules(ORDIVO_XCB REQUIRED IMPORTED_TARGET xcb xcb-res)
target_sources(ordivo_platform PRIVATE
  platform/x11/x11_backend.h
  platform/x11/x11_platform.cpp platform/x11/x11_platform.h
)
target_link_libraries(ordivo_platform PRIVATE PkgConfig::ORDIVO_XCB)
