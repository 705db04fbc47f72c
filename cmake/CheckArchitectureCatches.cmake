# The page check (CheckArchitecture.cmake) against wrong copies of docs/architecture.md: each
# case changes one line of the page and must make the check fail with its own complaint.
#
#   cmake -DPAGE=<docs/architecture.md> -DGRAPH=<build>/architecture.txt -DWORK=<folder>
#         -P CheckArchitectureCatches.cmake
cmake_minimum_required(VERSION 3.25)

file(READ ${PAGE} page)
# Each case: its name, the line to change (a regular expression over the page), what it becomes,
# and what the check must say.
set(cases
  "an edge left out|\n  src_ranking --> src_pager\n|\n|src/ranking depends on src/pager"
  "an edge that no link makes|\n  src_login --> src_form\n|\n  src_login --> src_form\n  src_login --> src_admin\n|the picture has src/login depend on src/admin"
  "a folder left out|\n  tests_site\\[tests/site\\] --> tools_site\n|\n|the folder tests/site is in no picture"
  "a test driver's link turned round|\n  tests_testing\\[tests/testing\\] --> src_headless\\[src/headless\\]\n|\n  src_headless[src/headless] --> tests_testing[tests/testing]\n|the picture has src/headless depend on tests/testing"
  "a line the check cannot read|\n  src_web --> src_text\n|\n  src_web -.-> src_text\n|a picture's line that this check does not read")
set(failures)
foreach(case ${cases})
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 line)
  list(GET fields 2 replacement)
  list(GET fields 3 complaint)
  if(NOT page MATCHES "${line}")
    list(APPEND failures "${name}: the page has no line matching the case's")
    continue()
  endif()
  string(REGEX REPLACE "${line}" "${replacement}" wrong "${page}")
  string(MAKE_C_IDENTIFIER "${name}" file)
  file(MAKE_DIRECTORY ${WORK})
  file(WRITE ${WORK}/${file}.md "${wrong}")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DPAGE=${WORK}/${file}.md -DGRAPH=${GRAPH}
      -P ${CMAKE_CURRENT_LIST_DIR}/CheckArchitecture.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  # CMake wraps a long message.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(result EQUAL 0)
    list(APPEND failures "${name}: the check passed")
  elseif(NOT output MATCHES "${complaint}")
    list(APPEND failures "${name}: the check failed without saying '${complaint}':\n${output}")
  endif()
endforeach()
if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "The page check let a wrong page through:\n  ${text}")
endif()
list(LENGTH cases count)
message(STATUS "The page check caught all ${count} wrong pages")
