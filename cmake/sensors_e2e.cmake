# The end-to-end check that the real program records real X windows: its
# own Xvfb and session bus, windows made by a small XCB helper, and the
# database read back after the run.
pkg_check_modules(SENSORS_E2E_X QUIET IMPORTED_TARGET xcb)
if(SENSORS_E2E_X_FOUND AND TARGET tamolu_platform)
  add_executable(sensors_e2e_windows tests/sensors_e2e_windows.cpp)
  target_include_directories(sensors_e2e_windows PRIVATE tests)
  target_link_libraries(sensors_e2e_windows PRIVATE PkgConfig::SENSORS_E2E_X)
  add_test(NAME sensors_e2e
    COMMAND ${TAMOLU_PYTHON3}
            ${CMAKE_SOURCE_DIR}/tests/sensors_e2e.py $<TARGET_FILE:tamolu>
            $<TARGET_FILE:sensors_e2e_windows>)
  set_tests_properties(sensors_e2e PROPERTIES TIMEOUT 180)
endif()
