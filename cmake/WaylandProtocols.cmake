# The Wayland protocols the host speaks beyond the core one, as wayland-scanner makes them from
# the XML that wayland-protocols installs: a client header and the interfaces' code for each.

pkg_check_modules(WAYLAND_PROTOCOLS REQUIRED wayland-protocols)
pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_check_modules(WAYLAND_SCANNER REQUIRED wayland-scanner)
pkg_get_variable(WAYLAND_SCANNER_PROGRAM wayland-scanner wayland_scanner)

set(WAYLAND_GENERATED ${PROJECT_BINARY_DIR}/generated/wayland)
set(WAYLAND_PROTOCOL_SOURCES)
foreach(xml stable/xdg-shell/xdg-shell.xml stable/presentation-time/presentation-time.xml
            stable/viewporter/viewporter.xml staging/fractional-scale/fractional-scale-v1.xml
            unstable/idle-inhibit/idle-inhibit-unstable-v1.xml)
  get_filename_component(name ${xml} NAME_WE)
  set(header ${WAYLAND_GENERATED}/${name}-client-protocol.h)
  set(code ${WAYLAND_GENERATED}/${name}-protocol.c)
  add_custom_command(
    OUTPUT ${header} ${code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${WAYLAND_GENERATED}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} client-header ${WAYLAND_PROTOCOLS_DIR}/${xml} ${header}
    COMMAND ${WAYLAND_SCANNER_PROGRAM} private-code ${WAYLAND_PROTOCOLS_DIR}/${xml} ${code}
    DEPENDS ${WAYLAND_PROTOCOLS_DIR}/${xml}
    COMMENT "Generating the ${name} protocol's client code"
    VERBATIM)
  list(APPEND WAYLAND_PROTOCOL_SOURCES ${header} ${code})
endforeach()

add_library(wayland_protocols STATIC ${WAYLAND_PROTOCOL_SOURCES})
target_include_directories(wayland_protocols PUBLIC ${WAYLAND_GENERATED})
target_link_libraries(wayland_protocols PUBLIC PkgConfig::WAYLAND)
