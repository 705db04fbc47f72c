include(GoogleTest)

# Permission bits do not bind root, so a test of what they refuse proves nothing as root. When the
# suite runs as root, ROOMDESK_TEST_USER names an unprivileged user (scripts/test-user.sh) that
# runs the tests marked UNPRIVILEGED; empty, they run as whoever runs CTest.
set(ROOMDESK_TEST_USER "" CACHE STRING "The user that runs the UNPRIVILEGED tests")

# roomdesk_add_test(<name> [UNPRIVILEGED] LIBS <libraries>... SOURCES <sources>...): one
# GoogleTest executable whose cases CTest discovers one by one. A test that links the stand-in
# site (roomdesk_site) is left out of a build without it.
function(roomdesk_add_test name)
  cmake_parse_arguments(ARG "UNPRIVILEGED" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ROOMDESK_SITE AND "roomdesk_site" IN_LIST ARG_LIBS)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(ARG_UNPRIVILEGED AND ROOMDESK_TEST_USER)
    # gtest_discover_tests puts a target's emulator before every command it runs, the listing of
    # the cases and each case; before CMake 3.29 (TEST_LAUNCHER) it is the one way to prefix them.
    find_program(ROOMDESK_SETPRIV setpriv REQUIRED)
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
      "${ROOMDESK_SETPRIV};--reuid=${ROOMDESK_TEST_USER};--regid=${ROOMDESK_TEST_USER};--init-groups")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Listed under the emulator (Wine) when CTest runs, not in the build.
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 DISCOVERY_MODE PRE_TEST)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()

# roomdesk_add_qt_test(<name> LIBS <libraries>... [SOURCES <sources>...]): one Qt Test executable
# (from <name>.cpp unless SOURCES says otherwise, with moc run over it), linked with Qt6::Test and
# run by CTest as one test on the offscreen platform, so that it needs no display.
function(roomdesk_add_qt_test name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    set(ARG_SOURCES ${name}.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
