# What `cmake --install` (make install, and the Debian package's build through debian/rules)
# puts under the prefix.

include(GNUInstallDirs)
find_program(BARSLIDE_GZIP gzip REQUIRED)
# Debian keeps games in /usr/games (its policy, 11.11): its package's build sets games; a plain
# install puts the program in bin/.
set(BARSLIDE_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the program is installed, under the prefix")
# Where the project lives on the web, for the AppStream metainfo's homepage and screenshot: it
# has no home of its own yet, so by default the metainfo names none (README, "For packagers").
set(BARSLIDE_HOMEPAGE "" CACHE STRING "The project's homepage, serving the source tree (none by default)")

set(BARSLIDE_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
# The changelog and the copyright are the Debian package's own, which the plain install ships too.
set(BARSLIDE_CHANGELOG ${PROJECT_SOURCE_DIR}/debian/changelog)
set(BARSLIDE_COPYRIGHT ${PROJECT_SOURCE_DIR}/debian/copyright)
set(BARSLIDE_STAGE_DIR ${PROJECT_BINARY_DIR}/install)

configure_file(${BARSLIDE_DATA_DIR}/barslide.6.in ${PROJECT_BINARY_DIR}/generated/barslide.6 @ONLY)

# The manual page and the changelog are installed compressed, as Debian wants them; -n keeps
# the name and time out of the file, so that the same text gives the same bytes.
set(BARSLIDE_GZIPPED)
foreach(input ${PROJECT_BINARY_DIR}/generated/barslide.6 ${BARSLIDE_CHANGELOG})
  get_filename_component(name ${input} NAME)
  set(output ${BARSLIDE_STAGE_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E copy ${input} ${BARSLIDE_STAGE_DIR}/${name}
    COMMAND ${BARSLIDE_GZIP} -9nf ${BARSLIDE_STAGE_DIR}/${name}
    DEPENDS ${input}
    VERBATIM)
  list(APPEND BARSLIDE_GZIPPED ${output})
endforeach()
add_custom_target(barslide_gzipped ALL DEPENDS ${BARSLIDE_GZIPPED})

# The AppStream metainfo, for software centres; its releases are made from the changelog when
# that changes. Its id, a domain name reversed, names the installed file, so it stays as it is
# until the project has a domain of its own.
set(BARSLIDE_APPSTREAM_ID org.example.barslide)
set(BARSLIDE_METAINFO ${BARSLIDE_STAGE_DIR}/${BARSLIDE_APPSTREAM_ID}.metainfo.xml)
# A file that changes only with the homepage, so that a new one makes the metainfo again.
file(CONFIGURE OUTPUT ${BARSLIDE_STAGE_DIR}/homepage.txt CONTENT "${BARSLIDE_HOMEPAGE}\n")
add_custom_command(
  OUTPUT ${BARSLIDE_METAINFO}
  COMMAND ${CMAKE_COMMAND} -DMETAINFO_IN=${BARSLIDE_DATA_DIR}/barslide.metainfo.xml.in
          -DCHANGELOG=${BARSLIDE_CHANGELOG} -DOUTPUT=${BARSLIDE_METAINFO} -DHOMEPAGE=${BARSLIDE_HOMEPAGE}
          -P ${PROJECT_SOURCE_DIR}/cmake/Metainfo.cmake
  DEPENDS ${BARSLIDE_DATA_DIR}/barslide.metainfo.xml.in ${BARSLIDE_CHANGELOG} ${BARSLIDE_STAGE_DIR}/homepage.txt
          ${PROJECT_SOURCE_DIR}/cmake/Metainfo.cmake
  VERBATIM)
add_custom_target(barslide_metainfo ALL DEPENDS ${BARSLIDE_METAINFO})

install(TARGETS barslide RUNTIME DESTINATION ${BARSLIDE_PROGRAM_DIR})
# The Wayland host's module, where the program looks for it: the package's own folder of the
# library folder beside the program's (cmake/LoadedLibraries.cmake).
install(TARGETS wayland_host_module LIBRARY DESTINATION ${BARSLIDE_MODULE_DIR})

# The desktop entry names the program by its full path, so that a menu starts it whatever PATH
# holds (root's has no /usr/games). make install's prefix is known only when it installs, so the
# entry is written then.
install(CODE "
  set(DESKTOP_IN \"${BARSLIDE_DATA_DIR}/barslide.desktop.in\")
  set(ENTRY \"${BARSLIDE_STAGE_DIR}/barslide.desktop\")
  set(PROGRAM \"\${CMAKE_INSTALL_PREFIX}/${BARSLIDE_PROGRAM_DIR}/barslide\")
  set(APPLICATIONS \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")")

# xscreensaver's hack: the description its settings read, and the program in the folder it puts
# first in a hack's PATH (on Debian, /usr/libexec/xscreensaver), as a link to where it is
# installed.
install(FILES ${BARSLIDE_DATA_DIR}/barslide.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
file(MAKE_DIRECTORY ${BARSLIDE_STAGE_DIR}/hack)
file(CREATE_LINK ../../${BARSLIDE_PROGRAM_DIR}/barslide ${BARSLIDE_STAGE_DIR}/hack/barslide SYMBOLIC)
install(FILES ${BARSLIDE_STAGE_DIR}/hack/barslide DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
install(FILES ${BARSLIDE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${BARSLIDE_DATA_DIR}/barslide.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${BARSLIDE_DATA_DIR}/barslide-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME barslide.png)
install(FILES ${BARSLIDE_STAGE_DIR}/barslide.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${BARSLIDE_COPYRIGHT} ${BARSLIDE_STAGE_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
