# The program's resource file, checked by the Toolbox's own parser and compiled into the
# program, so that it reads no file at run time. A malformed file fails the build.

set(BARSLIDE_RESOURCE_FILE ${PROJECT_SOURCE_DIR}/resources/barslide.json)
set(BARSLIDE_RESOURCE_CPP ${PROJECT_BINARY_DIR}/generated/EmbeddedResources.cpp)

add_executable(embed_resources tools/EmbedResources.cpp platform/resources/ResourceFile.cpp)
target_include_directories(embed_resources PRIVATE platform platform/include)
target_link_libraries(embed_resources PRIVATE nlohmann_json::nlohmann_json)

add_custom_command(
  OUTPUT ${BARSLIDE_RESOURCE_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated
  COMMAND $<TARGET_FILE:embed_resources> ${BARSLIDE_RESOURCE_FILE} ${BARSLIDE_RESOURCE_CPP}
  DEPENDS embed_resources ${BARSLIDE_RESOURCE_FILE}
  COMMENT "Checking and embedding resources/barslide.json"
  VERBATIM)

# Built once, linked into every target that carries the program's resources.
add_library(barslide_resources OBJECT ${BARSLIDE_RESOURCE_CPP})

# A library passes the objects on to what links it: the Toolbox refers to them only weakly,
# and a weak reference pulls nothing out of an archive.
function(barslide_embed_resources target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_link_libraries(${target} PRIVATE barslide_resources)
  else()
    target_link_libraries(${target} INTERFACE barslide_resources $<TARGET_OBJECTS:barslide_resources>)
  endif()
endfunction()
