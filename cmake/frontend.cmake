# The SvelteKit front end: built by npm into frontend/build (which the shell
# embeds), and its unit tests run through CTest.
find_program(NPM_EXECUTABLE npm)
find_program(NPX_EXECUTABLE npx)
find_program(NODE_EXECUTABLE node)
set(FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend)
set(FRONTEND_BUILD_DIR ${FRONTEND_DIR}/build)

# The site name the page views are counted under (beside
# TAMOLU_ANALYTICS_HOST); empty with an empty host.
set(TAMOLU_ANALYTICS_DOMAIN "" CACHE STRING "Site name of the page views")

if(NPM_EXECUTABLE AND EXISTS ${FRONTEND_DIR}/node_modules)
  # The front end's settings reach Vite as VITE_* variables; the file only
  # changes (and so rebuilds the front end) when one of them does.
  set(FRONTEND_SETTINGS ${CMAKE_BINARY_DIR}/frontend_settings.txt)
  file(CONFIGURE OUTPUT ${FRONTEND_SETTINGS} CONTENT
    "VITE_DONATION_URL=${TAMOLU_DONATION_URL}\nVITE_DEVELOPER_PROFILE_URL=${TAMOLU_PROFILE_URL}\nVITE_ANALYTICS_HOST=${TAMOLU_ANALYTICS_HOST}\nVITE_ANALYTICS_DOMAIN=${TAMOLU_ANALYTICS_DOMAIN}\n")
  file(GLOB_RECURSE frontend_sources CONFIGURE_DEPENDS
    ${FRONTEND_DIR}/src/* ${FRONTEND_DIR}/static/*)
  set(FRONTEND_STAMP ${CMAKE_BINARY_DIR}/frontend.stamp)
  add_custom_command(
    OUTPUT ${FRONTEND_STAMP}
    COMMAND ${CMAKE_COMMAND} -E env
            "VITE_DONATION_URL=${TAMOLU_DONATION_URL}"
            "VITE_DEVELOPER_PROFILE_URL=${TAMOLU_PROFILE_URL}"
            "VITE_ANALYTICS_HOST=${TAMOLU_ANALYTICS_HOST}"
            "VITE_ANALYTICS_DOMAIN=${TAMOLU_ANALYTICS_DOMAIN}"
            ${NPM_EXECUTABLE} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${FRONTEND_STAMP}
    WORKING_DIRECTORY ${FRONTEND_DIR}
    DEPENDS ${frontend_sources} ${FRONTEND_DIR}/package.json ${FRONTEND_DIR}/svelte.config.js
            ${FRONTEND_DIR}/vite.config.js ${FRONTEND_SETTINGS}
    COMMENT "Building the front end")
  add_custom_target(frontend_build ALL DEPENDS ${FRONTEND_STAMP})

  # The same pages built as a build that names a donation address would
  # be, for the browser tests of what only such a build shows (the first
  # start's donation question). After the program's own build: both use
  # frontend/.svelte-kit.
  set(FRONTEND_DONATION_BUILD_DIR ${CMAKE_BINARY_DIR}/frontend-donation)
  set(FRONTEND_DONATION_STAMP ${CMAKE_BINARY_DIR}/frontend-donation.stamp)
  add_custom_command(
    OUTPUT ${FRONTEND_DONATION_STAMP}
    COMMAND ${CMAKE_COMMAND} -E env
            "VITE_DONATION_URL=https://donate.example.invalid/tamolu"
            "TAMOLU_FRONTEND_OUT=${FRONTEND_DONATION_BUILD_DIR}"
            ${NPM_EXECUTABLE} run --silent build
    COMMAND ${CMAKE_COMMAND} -E touch ${FRONTEND_DONATION_STAMP}
    WORKING_DIRECTORY ${FRONTEND_DIR}
    DEPENDS ${FRONTEND_STAMP}
    COMMENT "Building the front end as a build with a donation address (for the browser tests)")
  add_custom_target(frontend_donation_build ALL DEPENDS ${FRONTEND_DONATION_STAMP})
  # A file dependency across targets does not order them: without this the
  # two builds can run at once and clobber each other's frontend/.svelte-kit.
  add_dependencies(frontend_donation_build frontend_build)

  add_test(NAME frontend_unit COMMAND ${NPX_EXECUTABLE} vitest run --reporter=dot
           WORKING_DIRECTORY ${FRONTEND_DIR})
  set_tests_properties(frontend_unit PROPERTIES TIMEOUT 300)

  # The built pages in Chromium against the real command layer (the test
  # host). Fails with the reason when the host or Chromium is missing (skips
  # where TAMOLU_TESTS_SKIP_MISSING_TOOLS=1).
  add_test(NAME frontend_browser COMMAND ${NODE_EXECUTABLE} tests/browser/run.js
           WORKING_DIRECTORY ${FRONTEND_DIR})
  set_tests_properties(frontend_browser PROPERTIES
    TIMEOUT 2400
    SKIP_RETURN_CODE 77
    ENVIRONMENT "TAMOLU_TEST_HOST=${CMAKE_BINARY_DIR}/tamolu-test-host;TAMOLU_SCREENSHOTS=${CMAKE_BINARY_DIR}/screenshots;TAMOLU_FRONTEND_DONATION_BUILD=${FRONTEND_DONATION_BUILD_DIR};TAMOLU_BUILD_DONATION_URL=${TAMOLU_DONATION_URL}")
endif()
