# The test host: the core behind a JSON-lines protocol on stdin/stdout, for
# the front end's browser tests (build/tamolu-test-host DATA_DIR).
add_executable(tamolu-test-host src/test_host/main.cpp)
set_target_properties(tamolu-test-host PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
target_link_libraries(tamolu-test-host PRIVATE tamolu_core)

add_test(NAME test_host_protocol
         COMMAND ${CMAKE_COMMAND} -DHOST=$<TARGET_FILE:tamolu-test-host>
                 -DWORK=${CMAKE_BINARY_DIR}/test_host_protocol
                 -P ${CMAKE_SOURCE_DIR}/src/test_host/protocol_check.cmake)
set_tests_properties(test_host_protocol PROPERTIES TIMEOUT 60 ENVIRONMENT "TZ=UTC")
