# Staging twice into one folder: what the user changed there (settings, language
# file, database) is kept, programs and pictures are refreshed.
# Run with -DSRC=<source tree> -DWORK=<scratch folder>.
set(dest ${WORK}/stage)
set(script ${SRC}/cmake/StageFolder.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(stage program_text)
  file(WRITE ${WORK}/quelvo "${program_text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${SRC} -DDEST=${dest} -DPROGRAMS=${WORK}/quelvo -P ${script}
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "staging failed: ${rc}")
  endif()
endfunction()

function(expect_same a b what)
  file(SHA256 ${a} ha)
  file(SHA256 ${b} hb)
  if(NOT ha STREQUAL hb)
    message(FATAL_ERROR "${what}: ${a} differs from ${b}")
  endif()
endfunction()

function(expect_text file expected what)
  file(READ ${file} got)
  if(NOT got STREQUAL expected)
    message(FATAL_ERROR "${what}: ${file} holds [${got}], expected [${expected}]")
  endif()
endfunction()

# First run: a complete folder.
stage("program 1")
foreach(f quelvo.INI quelvorele.INI LANG/IDIOMA01.TXT LANG/DISPLAY00.TXT server/images/00.jpg curva/FlexGrafica.html)
  expect_same(${SRC}/data/${f} ${dest}/${f} "first run copies ${f}")
endforeach()
if(NOT EXISTS ${dest}/quelvo.db)
  message(FATAL_ERROR "first run builds no quelvo.db")
endif()
foreach(f schema.sql seed.sql)
  if(EXISTS ${dest}/${f})
    message(FATAL_ERROR "${f} is staged")
  endif()
endforeach()

# The user's changes, and a picture and a page that went stale.
file(APPEND ${dest}/quelvo.INI "[PUERTOS]\r\nCOM1=/dev/ttyS9\r\n")
file(WRITE ${dest}/quelvorele.INI "[CONFIG]\r\nIP=10.1.1.1\r\n")
file(APPEND ${dest}/LANG/IDIOMA01.TXT "; the user's note\r\n")
file(APPEND ${dest}/quelvo.db "the user's rows")
file(WRITE ${dest}/server/images/00.jpg "stale")
file(WRITE ${dest}/server/QuelvoBus.html "stale")
foreach(f quelvo.INI quelvorele.INI LANG/IDIOMA01.TXT quelvo.db)
  file(READ ${dest}/${f} content HEX)
  set(before_${f} "${content}")
endforeach()

# Second run: the user's files as they were, the delivered pictures, pages and
# programs back.
stage("program 2")
foreach(f quelvo.INI quelvorele.INI LANG/IDIOMA01.TXT quelvo.db)
  file(READ ${dest}/${f} content HEX)
  if(NOT content STREQUAL before_${f})
    message(FATAL_ERROR "second run replaced the user's ${f}")
  endif()
endforeach()
expect_same(${SRC}/data/server/images/00.jpg ${dest}/server/images/00.jpg "second run refreshes the picture")
expect_same(${SRC}/data/server/QuelvoBus.html ${dest}/server/QuelvoBus.html "second run refreshes the page")
expect_text(${dest}/quelvo "program 2" "second run refreshes the program")

# A settings or language file the folder lacks is delivered again.
file(REMOVE ${dest}/quelvorele.INI ${dest}/LANG/IDIOMA02.TXT)
stage("program 3")
expect_same(${SRC}/data/quelvorele.INI ${dest}/quelvorele.INI "a missing settings file is delivered")
expect_same(${SRC}/data/LANG/IDIOMA02.TXT ${dest}/LANG/IDIOMA02.TXT "a missing language file is delivered")
message(STATUS "staging keeps the user's files")
