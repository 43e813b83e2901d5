# The test host: the core behind a JSON-lines protocol on stdin/stdout, for
# the front end's browser tests (build/tamolu-test-host DATA_DIR).
add_executable(tamolu-test-host src/test_host/main.cpp)
set_target_properties(tamolu-test-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(tamolu-test-host PRIVATE tamolu_core)
# Samples and power notices need the tracker's body; until it is part of the
# core the host answers them with an error.
if(EXISTS ${CMAKE_SOURCE_DIR}/src/tracker/tracker.cpp)
  target_compile_definitions(tamolu-test-host PRIVATE TAMOLU_TEST_HOST_TRACKER=1)
endif()
