# Run when installing (cmake/Install.cmake): writes the desktop entry DESKTOP_IN to ENTRY with
# Exec naming PROGRAM, the full path the program is installed at, and installs it into
# APPLICATIONS (DESTDIR, if set, in front, as for every installed file).

# An argument with a character the desktop entry's Exec reserves is quoted, and inside the quotes
# ", `, $ and \ are escaped; % is doubled wherever it is. The value's own escapes then double
# every backslash.
set(exec "${PROGRAM}")
if(exec MATCHES "[] \t\n\"'\\><~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" BARSLIDE_EXEC "${exec}")
configure_file(${DESKTOP_IN} ${ENTRY} @ONLY)
file(INSTALL DESTINATION "${APPLICATIONS}" TYPE FILE FILES "${ENTRY}")
