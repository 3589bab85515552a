# Precompiled headers: the Qt and standard headers most sources include are
# compiled once per build, in three small host targets, and every library,
# test, benchmark and fuzz target reuses the one that matches what it links:
#   quelvo_pch_core     Qt Core and the standard library
#   quelvo_pch_widgets  the above with Qt Gui and Qt Widgets
#   quelvo_pch_tests    the above with GoogleTest and GoogleMock
# A precompiled header only loads into a compilation with the same flags and
# macros, so a host links exactly the libraries that give those macros; a target
# whose flags differ from its host's (options of its own, or none of the
# libraries above) compiles without one.
#
# They are on by default with clang, whose precompiled headers load lazily: a
# clean fuzz build takes markedly less time. gcc loads its precompiled header
# (100-250 MB here) whole into every compilation, which costs about what parsing
# the headers saves, and a clean gcc build with them was slower; -DQUELVO_PCH=ON
# or OFF overrides the default.
#
# With ccache as launcher, a compilation that uses a precompiled header is only
# cached with CCACHE_SLOPPINESS=pch_defines,time_macros (scripts/common.sh).
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(quelvo_pch_default ON)
else()
  set(quelvo_pch_default OFF)
endif()
option(QUELVO_PCH "Precompile the common Qt and standard headers" ${quelvo_pch_default})

set(QUELVO_PCH_STD_HEADERS
  <algorithm> <array> <cstdint> <functional> <map> <memory> <optional> <string> <utility> <vector>)
set(QUELVO_PCH_CORE_HEADERS
  <QtCore/QByteArray> <QtCore/QDateTime> <QtCore/QDir> <QtCore/QFile> <QtCore/QList> <QtCore/QObject>
  <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QVariant>)
set(QUELVO_PCH_WIDGETS_HEADERS
  <QtWidgets/QApplication> <QtWidgets/QComboBox> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox>
  <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QListWidget> <QtWidgets/QPushButton>
  <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)
set(QUELVO_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

if(QUELVO_PCH)
  # The options every target of the tree starts with (the fuzz build's sanitizers).
  get_property(QUELVO_PCH_OPTIONS DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY COMPILE_OPTIONS)
  set(pch_source ${CMAKE_BINARY_DIR}/quelvo_pch.cpp)
  if(NOT EXISTS ${pch_source})
    file(WRITE ${pch_source} "// Compiled only to build the precompiled header.\n")
  endif()
  add_library(quelvo_pch_core STATIC ${pch_source})
  target_link_libraries(quelvo_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(quelvo_pch_core PRIVATE ${QUELVO_PCH_STD_HEADERS} ${QUELVO_PCH_CORE_HEADERS})

  add_library(quelvo_pch_widgets STATIC ${pch_source})
  target_link_libraries(quelvo_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(quelvo_pch_widgets PRIVATE
    ${QUELVO_PCH_STD_HEADERS} ${QUELVO_PCH_CORE_HEADERS} ${QUELVO_PCH_WIDGETS_HEADERS})

  add_library(quelvo_pch_tests STATIC ${pch_source})
  target_link_libraries(quelvo_pch_tests PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
  target_precompile_headers(quelvo_pch_tests PRIVATE
    ${QUELVO_PCH_STD_HEADERS} ${QUELVO_PCH_CORE_HEADERS} ${QUELVO_PCH_WIDGETS_HEADERS} ${QUELVO_PCH_TEST_HEADERS})

  set_target_properties(quelvo_pch_core quelvo_pch_widgets quelvo_pch_tests PROPERTIES AUTOMOC OFF)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # Without a timestamp in the header file, a copy restored by ccache still loads.
    foreach(host quelvo_pch_core quelvo_pch_widgets quelvo_pch_tests)
      target_compile_options(${host} PRIVATE -Xclang -fno-pch-timestamp)
    endforeach()
  endif()
endif()

# _quelvo_usage_libraries(<target> <out>): the libraries whose usage requirements
# (macros, include folders) reach <target>: those it links and, below them, what
# each passes on to its users.
function(_quelvo_usage_libraries target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  set(pending)
  if(direct)
    set(pending ${direct})
  endif()
  set(seen)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib MATCHES "^\\$<LINK_ONLY:" OR lib IN_LIST seen OR NOT TARGET ${lib})
      continue()
    endif()
    list(APPEND seen ${lib})
    get_target_property(aliased ${lib} ALIASED_TARGET)
    if(aliased)
      list(APPEND seen ${aliased})
      set(lib ${aliased})
    endif()
    get_target_property(passed ${lib} INTERFACE_LINK_LIBRARIES)
    if(passed)
      list(APPEND pending ${passed})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# quelvo_use_pch(<folder>...): gives every library and executable defined in the
# folders and below them the precompiled header of its host, as quelvo_link_warnings
# does with the warning flags.
function(quelvo_use_pch)
  if(NOT QUELVO_PCH)
    return()
  endif()
  quelvo_compiled_targets(targets ${ARGN})
  foreach(target IN LISTS targets)
    if(target MATCHES "^quelvo_pch_")
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(NOT options)
      set(options)
    endif()
    if(NOT "${options}" STREQUAL "${QUELVO_PCH_OPTIONS}")
      continue()
    endif()
    _quelvo_usage_libraries(${target} libs)
    set(host)
    if("Qt6::Widgets" IN_LIST libs AND "GTest::gtest" IN_LIST libs AND "GTest::gmock" IN_LIST libs)
      set(host quelvo_pch_tests)
    elseif("Qt6::Widgets" IN_LIST libs AND NOT "GTest::gtest" IN_LIST libs)
      set(host quelvo_pch_widgets)
    elseif("Qt6::Core" IN_LIST libs AND NOT "Qt6::Gui" IN_LIST libs AND NOT "GTest::gtest" IN_LIST libs)
      set(host quelvo_pch_core)
    endif()
    if(host)
      target_precompile_headers(${target} REUSE_FROM ${host})
    endif()
  endforeach()
endfunction()
