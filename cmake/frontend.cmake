# The SvelteKit front end: built by npm into frontend/build (which the shell
# embeds), and its unit tests run through CTest.
find_program(NPM_EXECUTABLE npm)
find_program(NPX_EXECUTABLE npx)
find_program(NODE_EXECUTABLE node)
set(FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(FRONTEND_BUILD_DIR ${FRONTEND_DIR}/build)

if(NPM_EXECUTABLE AND EXISTS ${FRONTEND_DIR}/node_modules)
  file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS
    ${FRONTEND_DIR}/src/* ${FRONTEND_DIR}/static/*)
  set(FRONTEND_STAMP ${CMAKE_BINARY_DIR}/frontend.stamp)
  add_custom_command(
    OUTPUT ${FRONTEND_STAMP}
    COMMAND ${NPM_EXECUTABLE} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${FRONTEND_STAMP}
    WORKING_DIRECTORY ${FRONTEND_DIR}
    DEPENDS ${frontend_sources} ${FRONTEND_DIR}/package.json ${FRONTEND_DIR}/svelte.config.js
            ${FRONTEND_DIR}/vite.config.js
    COMMENT "Building the front end")
  add_custom_target(frontend_build ALL DEPENDS ${FRONTEND_STAMP})

  add_test(NAME frontend_unit COMMAND ${NPX_EXECUTABLE} vitest run --reporter=dot
           WORKING_DIRECTORY ${FRONTEND_DIR})
  set_tests_properties(frontend_unit PROPERTIES TIMEOUT 300)

  # The built pages in Chromium against the real command layer (the test
  # host). Skipped, with the reason, when the host or Chromium is missing.
  add_test(NAME frontend_browser COMMAND ${NODE_EXECUTABLE} tests/browser/run.js
           WORKING_DIRECTORY ${FRONTEND_DIR})
  set_tests_properties(frontend_browser PROPERTIES
    TIMEOUT 900
    SKIP_RETURN_CODE 77
    ENVIRONMENT "TAMOLU_TEST_HOST=${CMAKE_BINARY_DIR}/tamolu-test-host;TAMOLU_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots")
endif()
