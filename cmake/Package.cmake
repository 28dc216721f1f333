# The Debian package: `cpack -G DEB` (or the `package` target) in the build folder packs what
# `cmake --install` installs, below /usr. CPack rather than a debian/ folder: the install rules
# stay the one list of what goes where, and the package comes from the build already made
# instead of a second, clean one. Dependencies come from dpkg-shlibdeps over every program and
# the media pack.

# What Debian wants in every package's doc folder.
set(arkelo_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/arkelo")
set(arkelo_changelog "${PROJECT_BINARY_DIR}/doc/changelog")
configure_file(package/changelog "${arkelo_changelog}" COPYONLY)
if(ARKELO_GZIP)
  add_custom_command(OUTPUT "${arkelo_changelog}.gz" COMMAND "${ARKELO_GZIP}" -9nkf "${arkelo_changelog}"
                     DEPENDS "${arkelo_changelog}" COMMENT "Compressing the changelog")
  add_custom_target(arkelo_changelog ALL DEPENDS "${arkelo_changelog}.gz")
  install(FILES "${arkelo_changelog}.gz" DESTINATION "${arkelo_doc_dir}")
else()
  install(FILES "${arkelo_changelog}" DESTINATION "${arkelo_doc_dir}")
endif()
install(FILES package/copyright DESTINATION "${arkelo_doc_dir}")

set(ARKELO_PACKAGE_MAINTAINER "Arkelo developers <arkelo@example.org>" CACHE STRING
    "The Debian package's Maintainer field")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME arkelo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# Staged through DESTDIR below /usr, so that the install rules tell a package from a system
# install (which updates the desktop's caches).
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DIRECTORY "${PROJECT_BINARY_DIR}/package")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "password-protected archive of photos, videos and other files")
# The synopsis comes first, from the summary; these lines follow it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Arkelo keeps photos, videos, audio, texts and other files in one
password-protected container file (.lkbx). The window program arkelo browses it
as a folder tree with thumbnails and previews, shows photos and texts, plays
video and audio straight out of it and decrypts items back to disk with CRC-32
checks. The command-line tool lkbx works on the same archives.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ARKELO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The media pack lives beside the programs, not among the system's libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
