# Run as a script (cmake -P) by cmake/Install.cmake: configures METAINFO_IN into OUTPUT, its
# releases made from the Debian changelog CHANGELOG, newest first as there, so that the two
# cannot disagree. An entry gives a release's version and date (its trailer's day, as written)
# and its text the release's description: its items a list, and lines that are no item (an entry
# may be written without any) paragraphs, in the entry's order. Given HOMEPAGE, a site that
# serves the source tree, the metainfo links it and the screenshot docs/screenshot.png there;
# without one it names no site at all.

file(READ ${CHANGELOG} text)
# CMake's lists are split at semicolons, but not inside brackets: keep the text's own
# semicolons and brackets out of the way until written.
string(ASCII 31 semicolon)
string(ASCII 29 open_bracket)
string(ASCII 30 close_bracket)
string(REPLACE ";" "${semicolon}" text "${text}")
string(REPLACE "[" "${open_bracket}" text "${text}")
string(REPLACE "]" "${close_bracket}" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(BARSLIDE_RELEASES "")
set(body "")
set(items "")
set(item "")
set(paragraph "")

function(escape out value)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  string(REPLACE "${semicolon}" ";" value "${value}")
  string(REPLACE "${open_bracket}" "[" value "${value}")
  string(REPLACE "${close_bracket}" "]" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

macro(end_item)
  if(NOT item STREQUAL "")
    escape(item "${item}")
    string(APPEND items "          <li>${item}</li>\n")
    set(item "")
  endif()
endmacro()

macro(end_list)
  end_item()
  if(NOT items STREQUAL "")
    string(APPEND body "        <ul>\n${items}        </ul>\n")
    set(items "")
  endif()
endmacro()

macro(end_paragraph)
  if(NOT paragraph STREQUAL "")
    escape(paragraph "${paragraph}")
    string(APPEND body "        <p>${paragraph}</p>\n")
    set(paragraph "")
  endif()
endmacro()

macro(add_text text)
  if(paragraph STREQUAL "")
    set(paragraph "${text}")
  else()
    string(APPEND paragraph " ${text}")
  endif()
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^[a-z0-9][a-z0-9.+-]* \\(([^)]+)\\) ")
    set(version ${CMAKE_MATCH_1})
  elseif(line MATCHES "^  \\* (.*)$")
    end_paragraph()
    end_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^    +(.*)$" AND NOT item STREQUAL "")
    string(APPEND item " ${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +([^ ].*)$")
    end_list()
    add_text("${CMAKE_MATCH_1}")
  elseif(line MATCHES "^ *$")
    end_item()
    end_paragraph()
  elseif(line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    end_paragraph()
    end_list()
    list(FIND months ${CMAKE_MATCH_2} month)
    if(month LESS 0 OR NOT DEFINED version OR body STREQUAL "")
      message(FATAL_ERROR "${CHANGELOG}: cannot read the entry that ends with: ${line}")
    endif()
    math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
    string(LENGTH "${month}" digits)
    if(digits EQUAL 1)
      set(month 0${month})
    endif()
    set(day ${CMAKE_MATCH_1})
    string(LENGTH "${day}" digits)
    if(digits EQUAL 1)
      set(day 0${day})
    endif()
    string(APPEND BARSLIDE_RELEASES
           "    <release version=\"${version}\" date=\"${CMAKE_MATCH_3}-${month}-${day}\">\n"
           "      <description>\n${body}      </description>\n"
           "    </release>\n")
    set(body "")
    unset(version)
  endif()
endforeach()
if(BARSLIDE_RELEASES STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG} holds no entry")
endif()
string(REGEX REPLACE "\n$" "" BARSLIDE_RELEASES "${BARSLIDE_RELEASES}")
set(BARSLIDE_HOME_LINKS "")
if(HOMEPAGE)
  escape(home "${HOMEPAGE}")
  string(CONCAT BARSLIDE_HOME_LINKS
         "  <url type=\"homepage\">${home}</url>\n"
         "  <screenshots>\n"
         "    <screenshot type=\"default\">\n"
         "      <caption>The four bars on a 960x540 screen</caption>\n"
         "      <image type=\"source\" width=\"960\" height=\"540\">${home}/docs/screenshot.png</image>\n"
         "    </screenshot>\n"
         "  </screenshots>\n")
endif()
configure_file(${METAINFO_IN} ${OUTPUT} @ONLY)
