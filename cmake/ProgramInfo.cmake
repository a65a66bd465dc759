# The program's name, version and usage text (--help, --version), made into a header for
# platform/state/ProcessStart.cpp. The usage text is resources/usage.txt with @PROJECT_NAME@ and
# @PROJECT_VERSION@ filled in; an edit to it configures the build again.

set(BARSLIDE_USAGE_FILE ${PROJECT_SOURCE_DIR}/resources/usage.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BARSLIDE_USAGE_FILE})
file(READ ${BARSLIDE_USAGE_FILE} BARSLIDE_USAGE)
string(CONFIGURE "${BARSLIDE_USAGE}" BARSLIDE_USAGE @ONLY)
if(BARSLIDE_USAGE MATCHES [[\)usage"]])
  message(FATAL_ERROR "resources/usage.txt holds )usage\", which ends the raw string it is compiled into")
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/ProgramInfo.h.in ${PROJECT_BINARY_DIR}/generated/ProgramInfo.h @ONLY)
