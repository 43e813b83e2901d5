# `cmake --install build [--prefix PREFIX]` installs the program into
# PREFIX/bin, its launcher into PREFIX/share/applications and its icon into
# the hicolor theme under PREFIX/share/icons, the places where desktops look
# for the programs of their menus. DESTDIR stages the same tree elsewhere.
include(GNUInstallDirs)

install(TARGETS tamolu RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The launcher's icon by the program's identifier, at each size drawn.
foreach(icon IN ITEMS "32x32.png;32" "128x128.png;128" "128x128@2x.png;256" "icon.png;512")
  list(GET icon 0 file)
  list(GET icon 1 size)
  install(FILES ${CMAKE_SOURCE_DIR}/icons/${file}
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME net.quorvenix.Tamolu.png)
endforeach()

# The launcher names the program by its installed path, so it starts the
# right program whatever the PATH. The prefix is known only when installing
# (--prefix), so the launcher is made then, from the template read now, and
# written straight to its place: nothing is written into the build tree,
# which a user installing into ~/.local after a build made by root cannot
# write.
file(READ ${CMAKE_SOURCE_DIR}/cmake/launcher.desktop.in launcher_template)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${CMAKE_SOURCE_DIR}/cmake/launcher.desktop.in)
install(CODE "
  set(bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(install_manifest_dir \"${CMAKE_BINARY_DIR}\")
")
# A bracket argument keeps the template's text as it is, whatever it holds.
string(CONCAT launcher_code "set(launcher_template [==[" "${launcher_template}" "]==])")
install(CODE "${launcher_code}")
install(CODE [[
  cmake_path(ABSOLUTE_PATH bindir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE program_dir)
  cmake_path(ABSOLUTE_PATH datadir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE
             OUTPUT_VARIABLE data_dir)
  cmake_path(APPEND program_dir "tamolu" OUTPUT_VARIABLE program)
  # One Exec argument as the desktop-entry format wants it: a path with any
  # reserved character goes inside double quotes, where ", `, $ and \ take a
  # backslash, and the string value escapes each backslash once more; "%"
  # is doubled so that it is never read as a field code.
  set(launcher_exec "${program}")
  if(launcher_exec MATCHES "[^A-Za-z0-9/._+-]")
    string(REPLACE "\\" "\\\\" launcher_exec "${launcher_exec}")
    string(REPLACE "\"" "\\\"" launcher_exec "${launcher_exec}")
    string(REPLACE "`" "\\`" launcher_exec "${launcher_exec}")
    string(REPLACE "$" "\\$" launcher_exec "${launcher_exec}")
    string(REPLACE "\\" "\\\\" launcher_exec "\"${launcher_exec}\"")
  endif()
  string(REPLACE "%" "%%" launcher_exec "${launcher_exec}")
  string(CONFIGURE "${launcher_template}" launcher_text @ONLY)
  set(launcher "$ENV{DESTDIR}${data_dir}/applications/net.quorvenix.Tamolu.desktop")
  message(STATUS "Installing: ${launcher}")
  file(WRITE "${launcher}" "${launcher_text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${launcher}")

  # Last of all, CMake writes the list of installed files into the build
  # tree. A user installing after a build made by root cannot write there;
  # everything is in place by then, so the list is left out, with a note,
  # rather than the install failing at its very end.
  function(file)
    if(ARGV0 STREQUAL "WRITE")
      cmake_path(GET ARGV1 PARENT_PATH written_dir)
      cmake_path(GET ARGV1 FILENAME written_name)
    endif()
    if(ARGV0 STREQUAL "WRITE" AND written_dir STREQUAL install_manifest_dir AND
       written_name MATCHES "^install_manifest.*[.]txt$")
      execute_process(COMMAND "${CMAKE_COMMAND}" -E touch "${ARGV1}"
                      RESULT_VARIABLE cannot_write OUTPUT_QUIET ERROR_QUIET)
      if(cannot_write)
        message(STATUS "Not writing the list of installed files ${ARGV1}: the build tree is "
                       "not writable for this user")
        return()
      endif()
    endif()
    _file(${ARGV})
  endfunction()
]])

# The install as a user who is not root, after a build made by root.
find_program(TAMOLU_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
add_test(NAME install_e2e
         COMMAND ${TAMOLU_PYTHON3} ${CMAKE_SOURCE_DIR}/tests/install_e2e.py ${CMAKE_BINARY_DIR})
set_tests_properties(install_e2e PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
