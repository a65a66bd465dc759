# The Wayland protocols the host speaks beyond the core one, as wayland-scanner makes them from
# the XML that wayland-protocols installs, and from our own description of the layer shell,
# which no Debian package ships (cmake/protocols/): a client header and the interfaces' code
# for each.

pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_check_modules(WAYLAND_SCANNER REQUIRED wayland-scanner)
pkg_get_variable(WAYLAND_SCANNER_PROGRAM wayland-scanner wayland_scanner)

set(WAYLAND_GENERATED ${PROJECT_BINARY_DIR}/generated/wayland)
set(WAYLAND_PROTOCOL_SOURCES)
set(WAYLAND_PROTOCOL_FILES)
foreach(xml stable/xdg-shell/xdg-shell.xml stable/presentation-time/presentation-time.xml
            stable/viewporter/viewporter.xml staging/fractional-scale/fractional-scale-v1.xml
            unstable/idle-inhibit/idle-inhibit-unstable-v1.xml)
  list(APPEND WAYLAND_PROTOCOL_FILES ${WAYLAND_PROTOCOLS_DIR}/${xml})
endforeach()
list(APPEND WAYLAND_PROTOCOL_FILES ${CMAKE_CURRENT_LIST_DIR}/protocols/wlr-layer-shell-unstable-v1.xml)
foreach(xml ${WAYLAND_PROTOCOL_FILES})
  get_filename_component(name ${xml} NAME_WE)
  set(header ${WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLAND_GENERATED}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} client-header ${xml} ${header}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} private-code ${xml} ${code}
    DEPENDS ${xml}
    COMMENT "Generating the ${name} protocol's client code"
    VERBATIM)
  list(APPEND WAYLAND_PROTOCOL_SOURCES ${header} ${code})
endforeach()

add_library(wayland_protocols STATIC ${WAYLAND_PROTOCOL_SOURCES})
target_include_directories(wayland_protocols PUBLIC ${WAYLAND_GENERATED})
target_link_libraries(wayland_protocols PUBLIC PkgConfig::WAYLAND)
