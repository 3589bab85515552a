# quelvo_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [SCREEN <json>]
#                 [TEXTS_CHECK] [MADE_UP_TEXTS])
# One GoogleTest executable, one ctest entry, always under a time limit so a hung
# exchange cannot stall the suite. The shared main in tests/support starts a
# QApplication on the offscreen platform; SCREEN names a screen description in
# tests/support/screens/ (e.g. laptop_1366x768.json) for that platform.
#
# Every test writes the numbers of the language texts it asked for into
# QUELVO_TEXT_KEYS_DIR; the fixture `text_keys` empties that folder first and the
# one entry marked TEXTS_CHECK runs after all the others and checks the numbers
# against the delivered language files; run when no other test wrote numbers,
# it checks nothing and ctest reports it skipped. Tests of the language layer
# itself ask for made-up numbers (MADE_UP_TEXTS): theirs are not written.
set(QUELVO_TEXT_KEYS_DIR ${CMAKE_BINARY_DIR}/text_keys)

function(quelvo_add_test name)
  cmake_parse_arguments(T "TEXTS_CHECK;MADE_UP_TEXTS" "TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  set(platform "offscreen")
  if(T_SCREEN)
    # Qt reads the platform's arguments as Latin-1, so a path with other letters
    # (a clone in "~/Mis proyectos ñ") names no file: the description is copied
    # beside the test and named relative to its working folder.
    configure_file(${CMAKE_SOURCE_DIR}/tests/support/screens/${T_SCREEN}
                   ${CMAKE_CURRENT_BINARY_DIR}/screens/${T_SCREEN} COPYONLY)
    set(platform "offscreen:configfile=screens/${T_SCREEN}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quelvo_test_main ${T_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set(environment "QT_QPA_PLATFORM=${platform};QTWEBENGINE_DISABLE_SANDBOX=1;QUELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(NOT T_MADE_UP_TEXTS)
    list(APPEND environment "QUELVO_TEXT_KEYS_DIR=${QUELVO_TEXT_KEYS_DIR}")
  endif()
  if(T_TEXTS_CHECK)
    # The shared test main ends with this code when every test skipped.
    list(APPEND environment "QUELVO_SKIP_RETURN_CODE=77")
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
  if(T_TEXTS_CHECK)
    set_tests_properties(${name} PROPERTIES FIXTURES_CLEANUP text_keys SKIP_RETURN_CODE 77)
  else()
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED text_keys)
  endif()
endfunction()

# Empties the folder of asked text numbers before the tests write into it.
function(quelvo_add_text_keys_setup)
  add_test(NAME text_keys_clear COMMAND ${CMAKE_COMMAND} -E rm -rf ${QUELVO_TEXT_KEYS_DIR})
  set_tests_properties(text_keys_clear PROPERTIES FIXTURES_SETUP text_keys TIMEOUT 30)
endfunction()
