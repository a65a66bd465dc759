# The libraries the Toolbox loads only when a run first needs them (platform/core/SharedLibrary.h):
# their headers at build time, so that each table is typed by the library's own declarations,
# and nothing at link time. The package's Depends names them (debian/control), since
# dpkg-shlibdeps cannot see them.

# Makes TARGET an interface library of the pkg-config MODULES' compile flags alone.
function(barslide_headers_of target)
  pkg_check_modules(${target}_PC REQUIRED ${ARGN})
  add_library(${target} INTERFACE)
  target_include_directories(${target} SYSTEM INTERFACE ${${target}_PC_INCLUDE_DIRS})
  target_compile_options(${target} INTERFACE ${${target}_PC_CFLAGS_OTHER})
endfunction()

barslide_headers_of(loaded_library_headers xkbcommon xkbcommon-x11 libsystemd fontconfig freetype2 xcb-xrm)

# What a test that calls these libraries itself links.
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(SYSTEMD REQUIRED IMPORTED_TARGET libsystemd)

# The Wayland host is a module of its own, loaded from the executable's folder in the build
# tree and from BARSLIDE_MODULE_DIR (relative to the prefix) once installed; it links
# libwayland-client, which an X11 run then never maps.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(BARSLIDE_MODULE_DIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/barslide)
else()
  set(BARSLIDE_MODULE_DIR lib/barslide)
endif()
set(BARSLIDE_WAYLAND_MODULE wayland-host.so)
