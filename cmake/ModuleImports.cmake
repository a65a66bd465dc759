# The executable exports only what the Wayland module takes from it: the symbols the module
# leaves undefined, read from the module once it is linked. Exporting everything (-rdynamic)
# made the executable's symbol tables three times the size of what it exports now, and the
# loader reads them at every start; a module that wants a symbol the list lacks fails at its
# dlopen, which the Wayland end-to-end tests do.

# Run as a script (cmake -P): writes OUT, the export list of MODULE's undefined symbols.
if(CMAKE_SCRIPT_MODE_FILE)
  execute_process(COMMAND ${NM} -D --undefined-only ${MODULE} OUTPUT_VARIABLE undefined COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "U [^ \n@]+" names "${undefined}")
  set(list "{\n")
  foreach(name ${names})
    string(SUBSTRING "${name}" 2 -1 name)
    string(APPEND list "  ${name};\n")
  endforeach()
  string(APPEND list "};\n")
  # Written only when it changes, so that the executable is linked again only then.
  file(CONFIGURE OUTPUT ${OUT} CONTENT "${list}" @ONLY)
  return()
endif()

# Makes TARGET export the symbols MODULE (a target) takes from it.
function(barslide_export_for_module target module)
  set(list ${PROJECT_BINARY_DIR}/${module}.imports)
  add_custom_command(OUTPUT ${list}
                     COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DMODULE=$<TARGET_FILE:${module}> -DOUT=${list}
                             -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     DEPENDS ${module} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
                     COMMENT "Listing what ${module} takes from ${target}")
  add_custom_target(${module}_imports DEPENDS ${list})
  add_dependencies(${target} ${module}_imports)
  target_link_options(${target} PRIVATE "LINKER:--export-dynamic-symbol-list=${list}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${list})
endfunction()
