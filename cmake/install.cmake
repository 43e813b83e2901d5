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
# right program whatever the PATH; the prefix is only known when installing
# (--prefix), so the file is written then.
install(CODE "
  set(bindir \"${CMAKE_INSTALL_BINDIR}\")
  set(datadir \"${CMAKE_INSTALL_DATADIR}\")
  set(launcher_template \"${CMAKE_SOURCE_DIR}/cmake/launcher.desktop.in\")
  set(launcher_staging \"${CMAKE_BINARY_DIR}/install-staging\")
")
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
  configure_file("${launcher_template}" "${launcher_staging}/net.quorvenix.Tamolu.desktop" @ONLY)
  file(INSTALL DESTINATION "${data_dir}/applications" TYPE FILE
       FILES "${launcher_staging}/net.quorvenix.Tamolu.desktop")
]])
