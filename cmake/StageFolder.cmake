# Script mode: assemble the program folder DEST from SRC/data and the programs,
# and build quelvo.db from schema and seed when DEST has none.
#
# DEST is the user's program folder: it holds the database, the settings and the
# logs. Programs, pictures and pages are refreshed at every run; a delivered
# settings file (*.INI), database or language file (LANG/...) is copied only when
# DEST has none, so what the user changed there survives every run.
file(MAKE_DIRECTORY ${DEST})
file(GLOB_RECURSE delivered RELATIVE ${SRC}/data ${SRC}/data/*)
foreach(rel ${delivered})
  if(rel STREQUAL "schema.sql" OR rel STREQUAL "seed.sql")
    continue()
  endif()
  set(target ${DEST}/${rel})
  if(rel MATCHES "^LANG/" OR rel MATCHES "\\.(INI|db)$")
    if(EXISTS ${target})
      continue()
    endif()
  endif()
  get_filename_component(folder ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SRC}/data/${rel} ${target} ONLY_IF_DIFFERENT)
endforeach()
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(p ${PROGRAMS})
  if(p)
    get_filename_component(name ${p} NAME)
    file(COPY_FILE ${p} ${DEST}/${name} ONLY_IF_DIFFERENT)
  endif()
endforeach()
if(EXISTS ${SRC}/data/schema.sql AND NOT EXISTS ${DEST}/quelvo.db)
  find_program(SQLITE3 sqlite3 REQUIRED)
  execute_process(COMMAND ${SQLITE3} ${DEST}/quelvo.db ".read ${SRC}/data/schema.sql" ".read ${SRC}/data/seed.sql"
                  RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    file(REMOVE ${DEST}/quelvo.db)
    message(FATAL_ERROR "could not build quelvo.db")
  endif()
endif()
