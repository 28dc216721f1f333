# What `cmake --install` puts where (DESTDIR staging works too). The programs live in a
# folder of their own, so that the media pack folder LibAV can stay beside them as the
# program expects; the bin folder links to them.
include(GNUInstallDirs)

set(ARKELO_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/arkelo")
set(arkelo_programs lkbx)
if(ARKELO_BUILD_GUI)
  list(APPEND arkelo_programs arkelo)
endif()

# lkbx-media runs lkbx's add and play; it stays in the program folder, out of bin.
install(TARGETS ${arkelo_programs} lkbx-media RUNTIME DESTINATION "${ARKELO_PROGRAM_DIR}")
file(RELATIVE_PATH arkelo_link_target "/${CMAKE_INSTALL_BINDIR}" "/${ARKELO_PROGRAM_DIR}")
install(CODE "
  foreach(program ${arkelo_programs})
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    message(STATUS \"Installing: \${link}\")
    file(CREATE_LINK \"${arkelo_link_target}/\${program}\" \"\${link}\" SYMBOLIC)
  endforeach()
")

# The media pack, when one was built or put beside the programs; lkbx needs it as much as arkelo.
# A library is read, not run: no execute bits (Debian's rule); a built one is stripped with the
# programs.
set(arkelo_library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
if(TARGET arkelo-media)
  install(TARGETS arkelo-media LIBRARY DESTINATION "${ARKELO_PROGRAM_DIR}/LibAV"
          PERMISSIONS ${arkelo_library_permissions})
else()
  install(DIRECTORY "${ARKELO_PROGRAM_OUTPUT_DIR}/LibAV" DESTINATION "${ARKELO_PROGRAM_DIR}"
          FILE_PERMISSIONS ${arkelo_library_permissions} OPTIONAL)
endif()

# Manual pages, compressed as Debian wants them, with this build's version in their heading.
set(arkelo_manual_pages lkbx)
if(ARKELO_BUILD_GUI)
  list(APPEND arkelo_manual_pages arkelo)
endif()
find_program(ARKELO_GZIP gzip)
set(arkelo_manual_files)
foreach(page ${arkelo_manual_pages})
  set(source "${PROJECT_BINARY_DIR}/man/${page}.1")
  configure_file(docs/man/${page}.1 "${source}" @ONLY)
  if(ARKELO_GZIP)
    # -n leaves the name and time out, so that two builds give the same bytes.
    add_custom_command(OUTPUT "${source}.gz" COMMAND "${ARKELO_GZIP}" -9nkf "${source}"
                       DEPENDS "${source}" COMMENT "Compressing the manual page ${page}.1")
    list(APPEND arkelo_manual_files "${source}.gz")
  else()
    list(APPEND arkelo_manual_files "${source}")
  endif()
endforeach()
add_custom_target(arkelo_manual_pages ALL DEPENDS ${arkelo_manual_files})
install(FILES ${arkelo_manual_files} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

# lkbx's completions, where bash-completion and Debian's zsh look for them.
install(FILES package/completions/lkbx.bash DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME lkbx)
install(FILES package/completions/_lkbx DESTINATION "${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions")

if(NOT ARKELO_BUILD_GUI)
  return()
endif()

# Desktop integration: the launcher, the .lkbx file type and the icons.
install(FILES desktop/arkelo.desktop DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES desktop/arkelo-mime.xml DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages" RENAME arkelo.xml)
install(FILES desktop/arkelo.svg DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES desktop/application-x-arkelo-archive.svg
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes")
# What software centres show of the program.
configure_file(desktop/org.arkelo.arkelo.metainfo.xml "${PROJECT_BINARY_DIR}/org.arkelo.arkelo.metainfo.xml" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/org.arkelo.arkelo.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

# Installed straight onto a system, the desktop learns of the new type at once; a staged
# install leaves that to the package's own triggers.
install(CODE "
  if(NOT \"\$ENV{DESTDIR}\")
    set(share \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    find_program(update_mime update-mime-database)
    find_program(update_desktop update-desktop-database)
    find_program(update_icons gtk-update-icon-cache)
    if(update_mime)
      execute_process(COMMAND \"\${update_mime}\" \"\${share}/mime\")
    endif()
    if(update_desktop)
      execute_process(COMMAND \"\${update_desktop}\" -q \"\${share}/applications\")
    endif()
    if(update_icons)
      execute_process(COMMAND \"\${update_icons}\" -q -t \"\${share}/icons/hicolor\")
    endif()
  endif()
")
