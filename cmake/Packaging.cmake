# The Debian package: `cpack -G DEB` in the build folder (see the README). Its Depends come
# from the shared libraries the program and its modules link (dpkg-shlibdeps).

install(FILES ${PROJECT_SOURCE_DIR}/resources/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wrenfold-markdown)
# Debian wants a changelog, compressed reproducibly (no name or time in the gzip header).
set(wren_changelog ${CMAKE_BINARY_DIR}/changelog)
file(WRITE ${wren_changelog}
  "wrenfold-markdown (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Print, PDF, Word and Rich Text export; find and zoom; dark appearance\n"
  "    that follows the desktop.\n\n"
  " -- Wrenfold <packages@wrenfold.example>  Wed, 16 Dec 2026 12:00:00 +0000\n")
add_custom_command(OUTPUT ${wren_changelog}.gz
  COMMAND gzip -9nf -k ${wren_changelog}
  DEPENDS ${wren_changelog})
add_custom_target(package_changelog ALL DEPENDS ${wren_changelog}.gz)
install(FILES ${wren_changelog}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/wrenfold-markdown)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrenfold-markdown)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Wrenfold <packages@wrenfold.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for Markdown documents")
# One string: several would be joined as a list, with ";" at the start of each line.
set(CPACK_PACKAGE_DESCRIPTION "Wrenfold Markdown shows Markdown files (CommonMark with tables, task lists,
strikethrough, autolinks and footnotes) as finished pages and follows them as
they change on disk. It prints and exports PDF, Word and Rich Text files, and
converts on the command line without opening a window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://wrenfold.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The UI self-test reads its PDF back with poppler, which it loads only then.
# --to pdf on a machine without a display starts a private X server when there is one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xvfb")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libpoppler-glib8")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
