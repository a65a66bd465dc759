# Every object the linker takes, the C library's start files among them, brings the compiler's
# name and version in a .comment section, which the linked program keeps, stripped or not, and
# so does its detached debugging information. It tells a user nothing, so the program and its
# module are linked without it: barslide_drop_compiler_note(TARGET) removes it once linked.

function(barslide_drop_compiler_note target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "no objcopy, which takes the compiler's .comment out of ${target}")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${target}>
                     VERBATIM)
endfunction()
