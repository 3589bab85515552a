# Script mode: assemble the program folder DEST from SRC/data and the programs,
# and build quelvo.db from schema and seed when DEST has none.
#
# DEST is the user's program folder: it holds the database, the settings and the
# logs. Programs, pictures and pages are refreshed at every run; a delivered
# settings file (*.INI) or database is copied only when DEST has none, so what
# the user changed there survives every run.
#
# The language files and display catalogues (LANG/) are program data: a copy in
# DEST is refreshed when the delivered one changed, unless it was edited there,
# that is, unless it matches no version ever delivered: none listed in
# SRC/data/delivered-versions.sha256 (scripts/delivered-versions) and not the one
# this script last delivered to DEST, recorded in DEST/delivered.sha256. An
# edited copy is kept, and the output says so.
set(versions_file ${SRC}/data/delivered-versions.sha256)
if(NOT EXISTS ${versions_file})
  message(FATAL_ERROR "${versions_file} is missing: scripts/delivered-versions writes it")
endif()
set(record_file ${DEST}/delivered.sha256)

# "<sha256>  <path below data/>" lines: every delivered version, and what DEST got.
file(STRINGS ${versions_file} delivered_versions)
set(recorded "")
if(EXISTS ${record_file})
  file(STRINGS ${record_file} recorded)
endif()

file(MAKE_DIRECTORY ${DEST})
file(GLOB_RECURSE delivered RELATIVE ${SRC}/data ${SRC}/data/*)
set(record "")
set(kept "")
foreach(rel ${delivered})
  if(rel STREQUAL "schema.sql" OR rel STREQUAL "seed.sql" OR rel STREQUAL "delivered-versions.sha256")
    continue()
  endif()
  set(target ${DEST}/${rel})
  if(rel MATCHES "^LANG/")
    file(SHA256 ${SRC}/data/${rel} current)
    if(EXISTS ${target})
      file(SHA256 ${target} present)
      list(FIND delivered_versions "${present}  ${rel}" listed)
      list(FIND recorded "${present}  ${rel}" last)
      if(NOT present STREQUAL current AND listed EQUAL -1 AND last EQUAL -1)
        list(APPEND kept ${rel})
        foreach(line ${recorded})  # still the last version delivered here
          if(line MATCHES "^[0-9a-f]+  (.+)$" AND CMAKE_MATCH_1 STREQUAL rel)
            list(APPEND record "${line}")
          endif()
        endforeach()
        continue()
      endif()
    endif()
    list(APPEND record "${current}  ${rel}")
  elseif(rel MATCHES "\\.(INI|db)$" AND EXISTS ${target})
    continue()
  endif()
  get_filename_component(folder ${target} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${SRC}/data/${rel} ${target} ONLY_IF_DIFFERENT)
endforeach()
list(JOIN record "\n" record_text)
file(WRITE ${record_file} "${record_text}\n")
foreach(rel ${kept})
  message(NOTICE "Kept ${DEST}/${rel}: it was edited there, so the delivered version was not copied over it "
                 "(delete the file and stage again to take the delivered one).")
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
  # The shell reads each file on its standard input: a path in one of its dot
  # commands would be split at blanks and quotes.
  foreach(sql schema.sql seed.sql)
    execute_process(COMMAND ${SQLITE3} -bail ${DEST}/quelvo.db INPUT_FILE ${SRC}/data/${sql} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      file(REMOVE ${DEST}/quelvo.db)
      message(FATAL_ERROR "could not build quelvo.db from ${SRC}/data/${sql}")
    endif()
  endforeach()
endif()
