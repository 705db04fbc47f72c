# Every link of the given Markdown files that names a file of the tree, [text](path), must name
# one that is there, relative to the linking file; web addresses and anchors are not followed.
#
#   cmake -DFILES="<README.md>;<docs/architecture.md>" -P CheckDocLinks.cmake
cmake_minimum_required(VERSION 3.25)

set(broken)
foreach(page ${FILES})
  file(READ ${page} text)
  get_filename_component(folder ${page} DIRECTORY)
  string(REGEX MATCHALL "\\]\\([^) ]+\\)" links "${text}")
  # Without their brackets, which would stop the list from splitting at its semicolons.
  string(REPLACE "](" "" links "${links}")
  string(REPLACE ")" "" links "${links}")
  foreach(link ${links})
    string(REGEX REPLACE "#.*$" "" target "${link}")
    if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
      continue()
    endif()
    if(NOT EXISTS ${folder}/${target})
      list(APPEND broken "${page}: ${target}")
    endif()
  endforeach()
endforeach()
if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "Links to files that are not there:\n  ${text}")
endif()
