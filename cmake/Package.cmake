# `cpack -G DEB` in the build folder (make package): barslide_<version>_<arch>.deb, holding what
# cmake/Install.cmake installs, under /usr, with the program in /usr/games. Its Depends come from
# dpkg-shlibdeps, and for the libraries the program loads only when a run needs them
# (cmake/LoadedLibraries.cmake), which dpkg-shlibdeps cannot see, from the list below: the
# versions are those dpkg-shlibdeps asked for when the program was linked with them, for the
# functions the tables use.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "the barslide developers <barslide@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "full-screen animation of four white bars sliding on black")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "barslide hides the menu bar and the cursor, covers the main screen with black\n"
    "and slides four white bars back and forth across it, twenty frames a second,\n"
    "until you quit. It is written against the classic Toolbox API and comes with\n"
    "the Toolbox that runs it on Linux.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${BARSLIDE_PACKAGE_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libfontconfig1 (>= 2.12.6), libfreetype6 (>= 2.10.1), libsystemd0 (>= 241), \
libxkbcommon0 (>= 0.6.1), libxkbcommon-x11-0 (>= 0.5.0)")
# One package of the data and the program in /usr/games (see cmake/Install.cmake).
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL debian_program data)

include(CPack)
