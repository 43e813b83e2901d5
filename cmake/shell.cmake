# The desktop shell (GTK 3 + WebKitGTK 4.1), its embedded front end and the
# program itself (build/tamolu).

pkg_check_modules(SHELL REQUIRED IMPORTED_TARGET
  gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 ayatana-appindicator3-0.1 libbrotlidec glib-2.0)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc glib-2.0)

# The front end that goes into the program: the SvelteKit build when there
# is one, else a small stand-in page of our own.
if(EXISTS ${CMAKE_SOURCE_DIR}/frontend/build/index.html)
  set(default_frontend ${CMAKE_SOURCE_DIR}/frontend/build)
else()
  set(default_frontend ${CMAKE_SOURCE_DIR}/src/shell/standin)
endif()
set(TAMOLU_FRONTEND_DIR ${default_frontend} CACHE PATH
  "Front-end build folder embedded into the program")
if(NOT EXISTS ${TAMOLU_FRONTEND_DIR}/index.html)
  message(FATAL_ERROR "TAMOLU_FRONTEND_DIR (${TAMOLU_FRONTEND_DIR}) has no index.html")
endif()

# Build-time tool: front-end folder -> C++ asset table with script hashes.
add_executable(tamolu_embed_assets src/shell/tools/embed_assets.cpp src/shell/content_type.cpp)
target_include_directories(tamolu_embed_assets PRIVATE src)
target_link_libraries(tamolu_embed_assets PRIVATE PkgConfig::BROTLIENC)

file(GLOB_RECURSE frontend_files CONFIGURE_DEPENDS ${TAMOLU_FRONTEND_DIR}/*)
set(shell_assets ${CMAKE_BINARY_DIR}/generated/shell_assets.cpp)
add_custom_command(
  OUTPUT ${shell_assets}
  COMMAND tamolu_embed_assets ${shell_assets} ${TAMOLU_FRONTEND_DIR}
          ${CMAKE_SOURCE_DIR}/icons/logo.png ${CMAKE_SOURCE_DIR}/icons/32x32.png
  DEPENDS tamolu_embed_assets ${frontend_files}
          ${CMAKE_SOURCE_DIR}/icons/logo.png ${CMAKE_SOURCE_DIR}/icons/32x32.png
  COMMENT "Embedding the front end from ${TAMOLU_FRONTEND_DIR}")

file(GLOB shell_sources CONFIGURE_DEPENDS src/shell/*.cpp src/shell/plugins/*.cpp)
add_library(tamolu_shell STATIC ${shell_sources} ${shell_assets})
target_include_directories(tamolu_shell PUBLIC src)
target_link_libraries(tamolu_shell PUBLIC tamolu_core PkgConfig::SHELL)

file(GLOB main_sources CONFIGURE_DEPENDS src/main/*.cpp)
add_executable(tamolu ${main_sources})
set_target_properties(tamolu PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(tamolu PRIVATE tamolu_shell tamolu_core)
if(TARGET tamolu_platform)
  target_link_libraries(tamolu PRIVATE tamolu_platform)
endif()

# The end-to-end check of the real program under its own X server and
# session bus, driven through WebKitWebDriver.
find_program(TAMOLU_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(TAMOLU_DBUS_RUN_SESSION dbus-run-session)
pkg_check_modules(SHELL_TEST_X QUIET IMPORTED_TARGET xcb)
if(SHELL_TEST_X_FOUND)
  add_executable(shell_x11_tool tests/shell_x11_tool.cpp)
  target_link_libraries(shell_x11_tool PRIVATE PkgConfig::SHELL_TEST_X)
endif()
if(TAMOLU_PYTHON3 AND TAMOLU_DBUS_RUN_SESSION AND SHELL_TEST_X_FOUND)
  add_test(NAME shell_e2e
    COMMAND ${TAMOLU_DBUS_RUN_SESSION} -- ${TAMOLU_PYTHON3}
            ${CMAKE_SOURCE_DIR}/tests/shell_e2e.py $<TARGET_FILE:tamolu>
            $<TARGET_FILE:shell_x11_tool>)
  set_tests_properties(shell_e2e PROPERTIES TIMEOUT 300)
endif()
include(${CMAKE_SOURCE_DIR}/src/shell/plugins/plugins.cmake)
