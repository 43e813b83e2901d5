file(GLOB platform_sources CONFIGURE_DEPENDS src/platforms/linux/*.cpp)
if(platform_sources)
  pkg_check_modules(PLATFORM REQUIRED IMPORTED_TARGET
    xcb xcb-res xcb-screensaver atspi-2 gio-2.0 glib-2.0)
  add_library(tamolu_platform STATIC ${platform_sources})
  target_link_libraries(tamolu_platform PUBLIC tamolu_core PkgConfig::PLATFORM)
endif()
