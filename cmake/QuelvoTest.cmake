# quelvo_add_test(<name> SOURCES <files...> LIBS <targets...> [TIMEOUT <s>] [SCREEN <json>])
# One GoogleTest executable, one ctest entry, always under a time limit so a hung
# exchange cannot stall the suite. The shared main in tests/support starts a
# QApplication on the offscreen platform; SCREEN names a screen description in
# tests/support/screens/ (e.g. laptop_1366x768.json) for that platform.
function(quelvo_add_test name)
  cmake_parse_arguments(T "" "TIMEOUT;SCREEN" "SOURCES;LIBS" ${ARGN})
  set(platform "offscreen")
  if(T_SCREEN)
    set(platform "offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/support/screens/${T_SCREEN}")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 180)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE quelvo_test_main ${T_LIBS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=${platform};QTWEBENGINE_DISABLE_SANDBOX=1;QUELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
