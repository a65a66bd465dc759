# What `cmake --install` (make install) puts under the prefix; cmake/Package.cmake packs the
# same files into a Debian package.

include(GNUInstallDirs)
find_program(BARSLIDE_GZIP gzip REQUIRED)

set(BARSLIDE_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(BARSLIDE_STAGE_DIR ${PROJECT_BINARY_DIR}/install)

configure_file(${BARSLIDE_DATA_DIR}/barslide.6.in ${PROJECT_BINARY_DIR}/generated/barslide.6 @ONLY)

# The manual page and the changelog are installed compressed, as Debian wants them; -n keeps
# the name and time out of the file, so that the same text gives the same bytes.
set(BARSLIDE_GZIPPED)
foreach(input ${PROJECT_BINARY_DIR}/generated/barslide.6 ${BARSLIDE_DATA_DIR}/changelog)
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

# The AppStream metainfo, for software centres: its id is the homepage's name reversed; its
# releases are made from the changelog when that changes.
set(BARSLIDE_APPSTREAM_ID org.example.barslide)
set(BARSLIDE_METAINFO ${BARSLIDE_STAGE_DIR}/${BARSLIDE_APPSTREAM_ID}.metainfo.xml)
add_custom_command(
  OUTPUT ${BARSLIDE_METAINFO}
  COMMAND ${CMAKE_COMMAND} -DMETAINFO_IN=${BARSLIDE_DATA_DIR}/barslide.metainfo.xml.in
          -DCHANGELOG=${BARSLIDE_DATA_DIR}/changelog -DOUTPUT=${BARSLIDE_METAINFO}
          -DPROJECT_HOMEPAGE_URL=${PROJECT_HOMEPAGE_URL} -P ${PROJECT_SOURCE_DIR}/cmake/Metainfo.cmake
  DEPENDS ${BARSLIDE_DATA_DIR}/barslide.metainfo.xml.in ${BARSLIDE_DATA_DIR}/changelog
          ${PROJECT_SOURCE_DIR}/cmake/Metainfo.cmake
  VERBATIM)
add_custom_target(barslide_metainfo ALL DEPENDS ${BARSLIDE_METAINFO})

# Debian keeps games in /usr/games (its policy, 11.11), so its package takes the program from a
# component of its own that a plain install leaves out; a plain install puts it in bin/.
install(TARGETS barslide RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(TARGETS barslide RUNTIME DESTINATION games COMPONENT debian_program EXCLUDE_FROM_ALL)
# The Wayland host's module, where the program looks for it: the package's own folder of the
# library folder beside bin/ or games/ (cmake/LoadedLibraries.cmake).
install(TARGETS wayland_host_module LIBRARY DESTINATION ${BARSLIDE_MODULE_DIR} COMPONENT program)
install(TARGETS wayland_host_module LIBRARY DESTINATION ${BARSLIDE_MODULE_DIR} COMPONENT debian_program
        EXCLUDE_FROM_ALL)

# The desktop entry names the program by its full path, so that a menu starts it whatever PATH
# holds (root's has no /usr/games). make install's prefix is known only when it installs, so the
# entry is written then, with the component of the program it names; the package's prefix is
# /usr (cmake/Package.cmake).
set(BARSLIDE_PACKAGE_PREFIX /usr)
function(barslide_install_desktop_entry component program)
  install(CODE "
    set(DESKTOP_IN \"${BARSLIDE_DATA_DIR}/barslide.desktop.in\")
    set(ENTRY \"${BARSLIDE_STAGE_DIR}/${component}/barslide.desktop\")
    set(PROGRAM \"${program}\")
    set(APPLICATIONS \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")"
    COMPONENT ${component} ${ARGN})
endfunction()
barslide_install_desktop_entry(program "\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/barslide")
barslide_install_desktop_entry(debian_program "${BARSLIDE_PACKAGE_PREFIX}/games/barslide" EXCLUDE_FROM_ALL)

# xscreensaver's hack: the description its settings read, and the program in the folder it puts
# first in a hack's PATH (on Debian, /usr/libexec/xscreensaver), as a link to where it is
# installed.
install(FILES ${BARSLIDE_DATA_DIR}/barslide.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/xscreensaver/config
        COMPONENT data)
file(MAKE_DIRECTORY ${BARSLIDE_STAGE_DIR}/bin ${BARSLIDE_STAGE_DIR}/games)
file(CREATE_LINK ../../${CMAKE_INSTALL_BINDIR}/barslide ${BARSLIDE_STAGE_DIR}/bin/barslide SYMBOLIC)
file(CREATE_LINK ../../games/barslide ${BARSLIDE_STAGE_DIR}/games/barslide SYMBOLIC)
install(FILES ${BARSLIDE_STAGE_DIR}/bin/barslide DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver COMPONENT program)
install(FILES ${BARSLIDE_STAGE_DIR}/games/barslide DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver
        COMPONENT debian_program EXCLUDE_FROM_ALL)
install(FILES ${BARSLIDE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT data)
install(FILES ${BARSLIDE_DATA_DIR}/barslide.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT data)
install(FILES ${BARSLIDE_DATA_DIR}/barslide-48.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps
        RENAME barslide.png COMPONENT data)
install(FILES ${BARSLIDE_STAGE_DIR}/barslide.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT data)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${BARSLIDE_DATA_DIR}/copyright ${BARSLIDE_STAGE_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT data)
