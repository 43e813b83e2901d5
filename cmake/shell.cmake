# The desktop shell (GTK 3 + WebKitGTK 4.1), its embedded front end and the
# program itself (build/tamolu).

pkg_check_modules(SHELL REQUIRED IMPORTED_TARGET
  gtk+-3.0 webkit2gtk-4.1 libsoup-3.0 ayatana-appindicator3-0.1 libbrotlidec glib-2.0 x11)
pkg_check_modules(BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc glib-2.0)

# The front end that goes into the program: the SvelteKit build (made by
# the frontend_build target, or found already built), or any other build
# folder named by TAMOLU_FRONTEND_DIR. Without one the configure stops: a
# program whose window shows a stand-in page looks broken to whoever starts
# it. Core-only work can ask for the small stand-in page on purpose.
set(TAMOLU_FRONTEND_DIR "" CACHE PATH "Front-end build folder embedded into the program")
option(TAMOLU_STANDIN_FRONTEND
  "Embed a small stand-in page instead of the front end (for work on the core only)" OFF)
set(frontend_depends "")
if(TAMOLU_STANDIN_FRONTEND)
  set(embedded_frontend ${CMAKE_SOURCE_DIR}/src/shell/standin)
  file(GLOB_RECURSE frontend_depends CONFIGURE_DEPENDS ${embedded_frontend}/*)
  message(WARNING "TAMOLU_STANDIN_FRONTEND is on: the program's window shows a stand-in page, "
                  "not the front end.")
elseif(TAMOLU_FRONTEND_DIR)
  set(embedded_frontend ${TAMOLU_FRONTEND_DIR})
  file(GLOB_RECURSE frontend_depends CONFIGURE_DEPENDS ${embedded_frontend}/*)
elseif(TARGET frontend_build)
  set(embedded_frontend ${CMAKE_SOURCE_DIR}/frontend/build)
  set(frontend_depends frontend_build ${FRONTEND_STAMP})
elseif(EXISTS ${CMAKE_SOURCE_DIR}/frontend/build/index.html)
  set(embedded_frontend ${CMAKE_SOURCE_DIR}/frontend/build)
  file(GLOB_RECURSE frontend_depends CONFIGURE_DEPENDS ${embedded_frontend}/*)
else()
  message(FATAL_ERROR
    "The front end cannot be built: npm or frontend/node_modules is missing. "
    "Set up the machine with `bash scripts/run.sh` (build and start) or "
    "`bash scripts/test.sh` (build and test), as the README says; they install "
    "the Debian packages and run `npm ci` in frontend/. To build the program "
    "with a stand-in page instead, configure with -DTAMOLU_STANDIN_FRONTEND=ON.")
endif()

# Build-time tool: front-end folder -> C++ asset table with script hashes.
add_executable(tamolu_embed_assets src/shell/tools/embed_assets.cpp src/shell/content_type.cpp)
target_include_directories(tamolu_embed_assets PRIVATE src)
target_link_libraries(tamolu_embed_assets PRIVATE PkgConfig::BROTLIENC)

set(shell_assets ${CMAKE_BINARY_DIR}/generated/shell_assets.cpp)
add_custom_command(
  OUTPUT ${shell_assets}
  COMMAND tamolu_embed_assets ${shell_assets} ${embedded_frontend}
          ${CMAKE_SOURCE_DIR}/icons/logo.png ${CMAKE_SOURCE_DIR}/icons/32x32.png
  DEPENDS tamolu_embed_assets ${frontend_depends}
          ${CMAKE_SOURCE_DIR}/icons/logo.png ${CMAKE_SOURCE_DIR}/icons/32x32.png
  COMMENT "Embedding the front end from ${embedded_frontend}")

file(GLOB shell_sources CONFIGURE_DEPENDS src/shell/*.cpp src/shell/plugins/*.cpp)
add_library(tamolu_shell STATIC ${shell_sources} ${shell_assets})
target_include_directories(tamolu_shell PUBLIC src)
target_link_libraries(tamolu_shell PUBLIC tamolu_core PkgConfig::SHELL)

file(GLOB main_sources CONFIGURE_DEPENDS src/main/*.cpp)
list(REMOVE_ITEM main_sources ${CMAKE_SOURCE_DIR}/src/main/startup.cpp)  # in the core
add_executable(tamolu ${main_sources})
set_target_properties(tamolu PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(tamolu PRIVATE tamolu_shell tamolu_core)
target_link_libraries(tamolu PRIVATE tamolu_platform)
include(${CMAKE_SOURCE_DIR}/cmake/install.cmake)

# The end-to-end check of the real program under its own X server and
# session bus, driven through WebKitWebDriver.
find_program(TAMOLU_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
pkg_check_modules(SHELL_TEST_X QUIET IMPORTED_TARGET xcb)
if(SHELL_TEST_X_FOUND)
  add_executable(shell_x11_tool tests/shell_x11_tool.cpp)
  target_link_libraries(shell_x11_tool PRIVATE PkgConfig::SHELL_TEST_X)
endif()
# Until the command router is built, every program command answers "not
# found"; the check then expects exactly that.
set(shell_e2e_flags "")
file(GLOB router_sources ${CMAKE_SOURCE_DIR}/src/commands/router*.cpp)
if(router_sources)
  list(APPEND shell_e2e_flags --router)
endif()
# With the sensors built in, the idle watcher's events (sent from its own
# thread) must reach the page too.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/platforms/sensors.h)
  list(APPEND shell_e2e_flags --sensors)
endif()
# Registered whether or not python3 and dbus-daemon are found: a machine
# without them fails these checks instead of passing with less tested.
if(SHELL_TEST_X_FOUND)
  add_test(NAME shell_e2e
    COMMAND ${TAMOLU_PYTHON3}
            ${CMAKE_SOURCE_DIR}/tests/shell_e2e.py $<TARGET_FILE:tamolu>
            $<TARGET_FILE:shell_x11_tool> ${shell_e2e_flags})
  set_tests_properties(shell_e2e PROPERTIES TIMEOUT 300)
  # Starts that cannot go ahead, as real processes.
  add_test(NAME shell_start_e2e
    COMMAND ${TAMOLU_PYTHON3}
            ${CMAKE_SOURCE_DIR}/tests/shell_start_e2e.py $<TARGET_FILE:tamolu>
            $<TARGET_FILE:shell_x11_tool>)
  set_tests_properties(shell_start_e2e PROPERTIES TIMEOUT 300)
  # Installed with `cmake --install` and run under a window manager on a
  # small and a large screen.
  add_test(NAME desktop_e2e
    COMMAND ${TAMOLU_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/desktop_e2e.py ${CMAKE_BINARY_DIR})
  set_tests_properties(desktop_e2e PROPERTIES TIMEOUT 600 SKIP_RETURN_CODE 77)
  # The window's size and smallest size on a large, a small and an 800x600 screen.
  add_test(NAME window_size_e2e
    COMMAND ${TAMOLU_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/window_size_e2e.py $<TARGET_FILE:tamolu>)
  set_tests_properties(window_size_e2e PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
  # A toast that appears under the resting pointer in the real window, after
  # the export's save dialog has closed: it covers no control and times out.
  add_test(NAME toasts_e2e
    COMMAND ${TAMOLU_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/toasts_e2e.py $<TARGET_FILE:tamolu>)
  set_tests_properties(toasts_e2e PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
include(${CMAKE_SOURCE_DIR}/src/shell/plugins/plugins.cmake)
include(${CMAKE_SOURCE_DIR}/cmake/sensors_e2e.cmake)
