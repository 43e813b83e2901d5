# The Linux sensors: the foreground-window sampler and the idle watcher over
# XCB, the browser address over the accessibility bus (AT-SPI 2 spoken with
# GDBus) and the suspend notices from logind. The platform-neutral rules in
# src/platforms/ build into the same library.
file(GLOB platform_sources CONFIGURE_DEPENDS src/platforms/*.cpp src/platforms/linux/*.cpp)
if(platform_sources)
  pkg_check_modules(PLATFORM REQUIRED IMPORTED_TARGET
    xcb xcb-res xcb-screensaver gio-2.0 glib-2.0)
  add_library(tamolu_platform STATIC ${platform_sources})
  target_link_libraries(tamolu_platform PUBLIC tamolu_core PkgConfig::PLATFORM)

  # Test helpers: XTest input for the idle tests, and a small GTK window with
  # an address bar for the accessibility tests. The fixture's file name holds
  # a browser's name so that the sampler reads its address.
  pkg_check_modules(PLATFORM_TESTING REQUIRED IMPORTED_TARGET xcb-xtest)
  pkg_check_modules(FIXTURE_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
  add_executable(address_bar_window tests/fixtures/address_bar_window.c)
  target_link_libraries(address_bar_window PRIVATE PkgConfig::FIXTURE_GTK)
  set_target_properties(address_bar_window PROPERTIES
    OUTPUT_NAME fake-firefox RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fixtures)

  # The test targets are made after this file is read.
  cmake_language(DEFER CALL tamolu_platform_test_links)
  function(tamolu_platform_test_links)
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      if(target MATCHES "^platform_")
        target_link_libraries(${target} PRIVATE PkgConfig::PLATFORM_TESTING)
        add_dependencies(${target} address_bar_window)
      endif()
    endforeach()
  endfunction()
endif()
