# Compares the dependency pictures of docs/architecture.md with the graph that the build wrote
# (cmake/Architecture.cmake); any difference fails, with the lines to add or take away.
#
#   cmake -DPAGE=<docs/architecture.md> -DGRAPH=<build>/architecture.txt [-DPARTIAL=ON]
#         -P CheckArchitecture.cmake
#
# The pictures are the page's mermaid blocks. A node's id is its folder with "_" for "/"
# (src_ranking is src/ranking); "A --> B" is an edge; the nodes between "subgraph core" and its
# "end" are the libraries that roomdesk_core gathers (edges core --> each). Edges between folders
# that this build does not make (the Win32 window on Linux, the Qt window on Windows) are not
# compared; every folder the build makes must be in a picture. A PARTIAL build (one without the
# stand-in site or the Qt window, whose folders hold fewer targets there) is only checked for
# dependencies that the pictures leave out.

cmake_minimum_required(VERSION 3.25)

foreach(var PAGE GRAPH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "CheckArchitecture.cmake needs -D${var}=...")
  endif()
endforeach()

# The build's side.
file(STRINGS ${GRAPH} graph_lines)
set(built_nodes)
set(built_edges)
foreach(line ${graph_lines})
  if(line MATCHES "^node (.+)$")
    list(APPEND built_nodes ${CMAKE_MATCH_1})
  elseif(line MATCHES "^edge ([^ ]+) ([^ ]+)$")
    list(APPEND built_edges "${CMAKE_MATCH_1} -> ${CMAKE_MATCH_2}")
  endif()
endforeach()

# The page's side.
function(_folder_of id out)
  string(REGEX REPLACE "^(src|tools|tests)_" "\\1/" folder "${id}")
  set(${out} ${folder} PARENT_SCOPE)
endfunction()
file(STRINGS ${PAGE} page_lines)
set(in_picture FALSE)
set(in_core FALSE)
set(page_nodes)
set(page_edges)
set(id "[A-Za-z][A-Za-z0-9_]*")
foreach(line ${page_lines})
  if(line MATCHES "^```mermaid")
    set(in_picture TRUE)
    continue()
  elseif(NOT in_picture)
    continue()
  elseif(line MATCHES "^```")
    set(in_picture FALSE)
    continue()
  endif()
  string(STRIP "${line}" line)
  if(line MATCHES "^subgraph core( |\\[|$)")
    set(in_core TRUE)
    list(APPEND page_nodes core)
  elseif(line STREQUAL "end")
    set(in_core FALSE)
  else()
    # A node is drawn with its label (id[label]) once, anywhere; edges name the ids.
    string(REGEX REPLACE "\\[[^]]*\\]" "" bare "${line}")
    if(bare MATCHES "^(${id})[ ]*-->[ ]*(${id})$")
      _folder_of(${CMAKE_MATCH_1} from)
      _folder_of(${CMAKE_MATCH_2} to)
      list(APPEND page_edges "${from} -> ${to}")
      list(APPEND page_nodes ${from} ${to})
    elseif(bare MATCHES "^(${id})$")
      _folder_of(${CMAKE_MATCH_1} node)
      list(APPEND page_nodes ${node})
      if(in_core)
        list(APPEND page_edges "core -> ${node}")
      endif()
    elseif(NOT bare STREQUAL "" AND NOT bare MATCHES "^(flowchart|graph) ")
      message(FATAL_ERROR "${PAGE}: a picture's line that this check does not read: ${line}")
    endif()
  endif()
endforeach()

# What each folder reaches through links, in a graph of "A -> B" edges over the build's folders;
# sets reach_<folder> in the caller, prefixed by <prefix>.
function(_reaches prefix edges)
  foreach(edge ${edges})
    string(REGEX MATCH "^([^ ]+) -> ([^ ]+)$" _ "${edge}")
    if(CMAKE_MATCH_1 IN_LIST built_nodes AND CMAKE_MATCH_2 IN_LIST built_nodes)
      list(APPEND next_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    endif()
  endforeach()
  foreach(node ${built_nodes})
    set(seen)
    set(queue ${next_${node}})
    while(queue)
      list(POP_FRONT queue current)
      if(NOT current IN_LIST seen)
        list(APPEND seen ${current})
        list(APPEND queue ${next_${current}})
      endif()
    endwhile()
    set(${prefix}_${node} ${seen} PARENT_SCOPE)
  endforeach()
endfunction()

# The picture may leave out a link that another path already implies (the build's
# target_link_libraries often repeat what a library gets through another), and may draw such a
# link: what must agree is which folder depends on which, directly or not.
_reaches(built "${built_edges}")
_reaches(drawn "${page_edges}")
set(problems)
foreach(node ${built_nodes})
  if(NOT node IN_LIST page_nodes)
    list(APPEND problems "the folder ${node} is in no picture")
  endif()
  foreach(other ${built_${node}})
    if(NOT other IN_LIST drawn_${node})
      list(APPEND problems "${node} depends on ${other}, which the picture does not show")
    endif()
  endforeach()
  foreach(other ${drawn_${node}})
    if(NOT PARTIAL AND NOT other IN_LIST built_${node})
      list(APPEND problems "the picture has ${node} depend on ${other}, which it does not")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " text)
  message(FATAL_ERROR "${PAGE} does not draw what the build links "
    "(a node's id is its folder with _ for /; the build's direct links are in ${GRAPH}):\n"
    "  ${text}")
endif()
list(LENGTH built_nodes count)
message(STATUS "${PAGE} draws the dependencies of this build's ${count} folders")
