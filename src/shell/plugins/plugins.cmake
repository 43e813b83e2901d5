# The shell's plugins: what they link beyond the shell itself, and the
# end-to-end check of the page's plugin calls in the real program.
pkg_check_modules(SHELL_PLUGINS REQUIRED IMPORTED_TARGET libnotify libsodium)
target_link_libraries(tamolu_shell PUBLIC PkgConfig::SHELL_PLUGINS)

# Registered whether or not python3 and dbus-daemon are found: a machine
# without them fails the check instead of passing with less tested.
add_test(NAME shell_plugins_e2e
  COMMAND ${TAMOLU_PYTHON3}
          ${CMAKE_SOURCE_DIR}/tests/shell_plugins_e2e.py $<TARGET_FILE:tamolu>)
set_tests_properties(shell_plugins_e2e PROPERTIES TIMEOUT 300)
