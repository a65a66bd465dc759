# Hardening as Debian builds its packages, for every target: the flags `dpkg-buildflags` gives
# with all its hardening features on, less its optimisation and debugging choices (the build type
# makes those). The list below is the floor: it stands in where dpkg-dev is not installed, and
# adds what an older dpkg-buildflags leaves out (Debian 12's gives neither -fcf-protection nor
# -fstack-clash-protection). PIE comes from CMake, which passes -fPIE and -pie itself.

include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(barslide_compile_floor -fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# These two exist only on some architectures (x86 has both).
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "BARSLIDE_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    list(APPEND barslide_compile_floor ${flag})
  endif()
endforeach()
set(barslide_link_floor -Wl,-z,relro -Wl,-z,now)
set(barslide_fortify 2)

set(barslide_compile)
set(barslide_link)
set(barslide_hardening_source "the built-in list (no dpkg-buildflags)")
# Where the shell finds it: a PATH without it stands for a machine without dpkg-dev.
find_program(BARSLIDE_DPKG_BUILDFLAGS dpkg-buildflags NO_CACHE NO_CMAKE_SYSTEM_PATH)
if(BARSLIDE_DPKG_BUILDFLAGS)
  set(barslide_hardening_source "dpkg-buildflags and the built-in list")
  foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${BARSLIDE_DPKG_BUILDFLAGS} --get ${variable}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag ${flags})
      if(flag MATCHES "^-D_FORTIFY_SOURCE=([0-9]+)$")
        set(barslide_fortify ${CMAKE_MATCH_1})
      elseif(flag MATCHES "^-(g|O)|prefix-map=")
        # Optimisation and debug information are the build type's; the prefix maps name the
        # folder dpkg-buildflags ran in, which is not the source.
      elseif(variable STREQUAL LDFLAGS)
        list(APPEND barslide_link ${flag})
      else()
        list(APPEND barslide_compile ${flag})
      endif()
    endforeach()
  endforeach()
endif()
list(APPEND barslide_compile ${barslide_compile_floor})
list(APPEND barslide_link ${barslide_link_floor})
list(REMOVE_DUPLICATES barslide_compile)
list(REMOVE_DUPLICATES barslide_link)

add_compile_options(${barslide_compile})
add_link_options(${barslide_link})
# _FORTIFY_SOURCE works only on optimised code (glibc warns and checks nothing at -O0), and under
# the sanitizers, which check every access themselves, it would hide calls from them. -U first:
# some compilers define it already.
set(barslide_fortify_flags -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=${barslide_fortify})
if(NOT BARSLIDE_SANITIZE)
  add_compile_options("$<$<NOT:$<CONFIG:Debug>>:${barslide_fortify_flags}>")
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported()

list(JOIN barslide_compile " " compile_text)
list(JOIN barslide_link " " link_text)
message(STATUS "Hardening from ${barslide_hardening_source}: ${compile_text} ${link_text} "
               "-D_FORTIFY_SOURCE=${barslide_fortify} (optimised builds) PIE")
