# Staging into one folder again and again: what the user changed there (settings,
# an edited language file, database) is kept, programs, pictures and pages are
# refreshed, and so are language files and display catalogues still as some
# version delivered them. A link or a pipe at a name staging writes is replaced,
# never written through or read.
# Both the delivered data and the program folder lie below a path with a blank
# and a non-ASCII letter, as a clone in "~/Mis proyectos" does, and characters a
# pattern would read: staging takes paths literally.
# Run with -DSRC=<source tree> -DWORK=<scratch folder>.
file(REMOVE_RECURSE ${WORK})
set(WORK "${WORK}/Mis proyectos ñ [v2]*?")
set(dest ${WORK}/stage)
set(script ${SRC}/cmake/StageFolder.cmake)
file(MAKE_DIRECTORY ${WORK})
set(source ${WORK}/src)
# The delivered data as a clone made under umask 002 holds it (-rw-rw-r--).
file(COPY ${SRC}/data DESTINATION ${source}
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ GROUP_WRITE WORLD_READ)
find_program(SQLITE3 sqlite3 REQUIRED)

# literal(<path> <var>): path as a pattern that matches it alone.
function(literal path var)
  string(REGEX REPLACE "([][*?])" "[\\1]" escaped "${path}")
  set(${var} "${escaped}" PARENT_SCOPE)
endfunction()

# run_staging(<program text> <source tree> <rc> <output>): one run of staging
# into `dest`, with an executable program as a build under umask 002 makes it
# (-rwxrwxr-x), under the umask `staging_umask` where that is set; one that hangs
# is ended, and fails.
function(run_staging program_text source rc_var out_var)
  file(WRITE ${WORK}/quelvo "${program_text}")
  file(CHMOD ${WORK}/quelvo PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_WRITE GROUP_EXECUTE
                                        WORLD_READ WORLD_EXECUTE)
  set(command ${CMAKE_COMMAND} -DSRC=${source} -DDEST=${dest} -DPROGRAMS=${WORK}/quelvo -P ${script})
  if(DEFINED staging_umask)
    set(command sh -c [[umask "$1" && shift && exec "$@"]] sh ${staging_umask} ${command})
  endif()
  execute_process(COMMAND ${command} TIMEOUT 20 RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${out_var} "${out}" PARENT_SCOPE)
endfunction()

# stage(<program text> [<source tree>]): one run of staging into `dest`; its output
# goes into `stage_output`.
function(stage program_text)
  set(source ${SRC})
  if(ARGC GREATER 1)
    set(source ${ARGV1})
  endif()
  run_staging("${program_text}" ${source} rc out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "staging failed: ${rc}\n${out}")
  endif()
  set(stage_output "${out}" PARENT_SCOPE)
endfunction()

# entry(<path> <var>): the kind and permissions of what is at path itself
# ("regular file -rwxr-x---"), nothing opened; "" where there is nothing.
function(entry path var)
  execute_process(COMMAND env LC_ALL=C stat -c "%F %A" -- ${path} TIMEOUT 10 RESULT_VARIABLE rc
                  OUTPUT_VARIABLE got OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT rc EQUAL 0)
    set(got "")
  endif()
  string(REPLACE "regular empty file" "regular file" got "${got}")
  set(${var} "${got}" PARENT_SCOPE)
endfunction()

# expect_said(<line start>...): the last run's output has a line starting so for each.
function(expect_said)
  foreach(start ${ARGN})
    string(FIND "\n${stage_output}" "\n${start}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "staging did not say [${start}...]; its output:\n${stage_output}")
    endif()
  endforeach()
endfunction()

# expect_replaced(<kind now> <kind before> <path below dest>...): each entry is
# of the kind now ("regular file", "directory"), and the last run said it
# replaced the one of the kind before.
function(expect_replaced now before)
  foreach(rel ${ARGN})
    entry(${dest}/${rel} got)
    if(NOT got MATCHES "^${now} ")
      message(FATAL_ERROR "the ${before} at ${rel} is now [${got}], not a ${now}")
    endif()
    expect_said("Replaced ${dest}/${rel}, which was a ${before},")
  endforeach()
endfunction()

# expect_removed(<left by> <path below dest>...): nothing is at each path, and
# the last run said it removed it as left by that.
function(expect_removed by)
  foreach(rel ${ARGN})
    entry(${dest}/${rel} got)
    if(NOT got STREQUAL "")
      message(FATAL_ERROR "${rel}, left by ${by}, is still there: [${got}]")
    endif()
    expect_said("Removed ${dest}/${rel}, left by ${by}.")
  endforeach()
endfunction()

# expect_recorded(<path below data/> <what>): the folder's record lists the
# version of it delivered now.
function(expect_recorded rel what)
  file(SHA256 ${SRC}/data/${rel} h)
  file(STRINGS ${dest}/delivered.sha256 recorded)
  list(FIND recorded "${h}  ${rel}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${what}: the record lacks ${rel}: [${recorded}]")
  endif()
endfunction()

# stage_keeping(<folder> <what>): one run of staging, after which nothing below
# folder (outside dest) has changed.
function(stage_keeping folder what)
  snapshot(${folder} before)
  stage("program 7")
  snapshot(${folder} after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "staging wrote ${what}: [${before}] became [${after}]")
  endif()
  set(stage_output "${stage_output}" PARENT_SCOPE)
endfunction()

# snapshot(<folder> <var>): every entry below folder, with the bytes of each file.
function(snapshot folder var)
  literal(${folder} pattern)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${folder} "${pattern}/*")
  set(got "")
  foreach(rel ${entries})
    if(IS_DIRECTORY ${folder}/${rel})
      list(APPEND got "${rel}/")
    else()
      file(SHA256 ${folder}/${rel} h)
      list(APPEND got "${h}  ${rel}")
    endif()
  endforeach()
  set(${var} "${got}" PARENT_SCOPE)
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

# expect_kept_said(<files...>): the last run said it kept exactly these files.
function(expect_kept_said)
  string(REGEX MATCHALL "Kept [^\n:]+:" said "${stage_output}")
  set(expected "")
  foreach(f ${ARGN})
    list(APPEND expected "Kept ${dest}/${f}:")
  endforeach()
  if(NOT said STREQUAL expected)
    message(FATAL_ERROR "staging said [${said}], expected [${expected}]; its output:\n${stage_output}")
  endif()
endfunction()

# Every language file and display catalogue as delivered now is listed among the
# delivered versions, so that staging refreshes it later.
file(STRINGS ${SRC}/data/delivered-versions.sha256 versions)
literal(${SRC}/data data_pattern)
file(GLOB program_data RELATIVE ${SRC}/data "${data_pattern}/LANG/*")
foreach(rel ${program_data})
  file(SHA256 ${SRC}/data/${rel} h)
  list(FIND versions "${h}  ${rel}" listed)
  if(listed EQUAL -1)
    message(FATAL_ERROR "data/${rel} as it is now is not in data/delivered-versions.sha256: "
                        "run scripts/delivered-versions and commit the list with the file")
  endif()
endforeach()

# query(<sql> <out>): what the shell prints for a query of the staged database.
function(query sql out)
  execute_process(COMMAND ${SQLITE3} ${dest}/quelvo.db "${sql}" RESULT_VARIABLE rc OUTPUT_VARIABLE got
                  ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${dest}/quelvo.db: '${sql}' failed: ${err}")
  endif()
  string(STRIP "${got}" got)
  set(${out} "${got}" PARENT_SCOPE)
endfunction()

# First run: a complete folder, its database built from the schema and the seed.
stage("program 1" ${source})
foreach(f quelvo.INI quelvorele.INI LANG/IDIOMA01.TXT LANG/DISPLAY00.TXT server/images/00.jpg curva/FlexGrafica.html)
  expect_same(${SRC}/data/${f} ${dest}/${f} "first run copies ${f}")
endforeach()
if(NOT EXISTS ${dest}/quelvo.db)
  message(FATAL_ERROR "first run builds no quelvo.db")
endif()
query("SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name)" tables)
if(NOT tables STREQUAL "ACUMULADOS CURVACARGAS VELOPAR equipos modelosequipos")
  message(FATAL_ERROR "first run: quelvo.db holds the tables [${tables}]")
endif()
query("SELECT group_concat(IdModelo || '=' || MODELO, ' ') FROM (SELECT * FROM modelosequipos ORDER BY IdModelo)" models)
if(NOT models MATCHES "^1=[^ ]*7315 2=[^ ]*8423 3=[^ ]*20417 4=[^ ]*8422 5=[^ ]*8421 6=[^ ]*917 7=[^ ]*4906$")
  message(FATAL_ERROR "first run: quelvo.db holds the models [${models}]")
endif()
query("SELECT group_concat(Velopar, ' ') FROM (SELECT Velopar FROM VELOPAR WHERE id IN (1, 2) ORDER BY id)" settings)
if(NOT settings STREQUAL "9600,E,8,1 9600,O,8,1")
  message(FATAL_ERROR "first run: quelvo.db holds the serial settings [${settings}]")
endif()
foreach(f schema.sql seed.sql delivered-versions.sha256)
  if(EXISTS ${dest}/${f})
    message(FATAL_ERROR "${f} is staged")
  endif()
endforeach()
expect_kept_said()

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
expect_kept_said(LANG/IDIOMA01.TXT)
expect_same(${SRC}/data/server/images/00.jpg ${dest}/server/images/00.jpg "second run refreshes the picture")
expect_same(${SRC}/data/server/QuelvoBus.html ${dest}/server/QuelvoBus.html "second run refreshes the page")
expect_text(${dest}/quelvo "program 2" "second run refreshes the program")

# A settings or language file the folder lacks is delivered again.
file(REMOVE ${dest}/quelvorele.INI ${dest}/LANG/IDIOMA02.TXT)
stage("program 3")
expect_same(${SRC}/data/quelvorele.INI ${dest}/quelvorele.INI "a missing settings file is delivered")
expect_same(${SRC}/data/LANG/IDIOMA02.TXT ${dest}/LANG/IDIOMA02.TXT "a missing language file is delivered")

# A folder staged before staging kept a record of its own: an old language file
# as a former version delivered it is refreshed, the one the user edited is kept.
# The old version is the oldest in the repository's history where there is one,
# else a made-up one listed as delivered in a copy of the source data.
set(old ${dest}/LANG/IDIOMA00.TXT)
execute_process(COMMAND git -C ${SRC} log --format=%H -- data/LANG/IDIOMA00.TXT
                RESULT_VARIABLE rc OUTPUT_VARIABLE commits ERROR_QUIET)
string(REGEX MATCH "[0-9a-f]+\n$" oldest "${commits}")
string(STRIP "${oldest}" oldest)
if(rc EQUAL 0 AND oldest)
  execute_process(COMMAND git -C ${SRC} show ${oldest}:data/LANG/IDIOMA00.TXT OUTPUT_FILE ${old} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot read data/LANG/IDIOMA00.TXT of ${oldest}")
  endif()
else()
  message(STATUS "no history of data/LANG: an old version made up")
  file(WRITE ${old} "[G]\r\nL000=Cargando\r\n")
  file(SHA256 ${old} h)
  file(APPEND ${source}/data/delivered-versions.sha256 "${h}  LANG/IDIOMA00.TXT\n")
endif()
file(SHA256 ${old} h_old)
file(SHA256 ${SRC}/data/LANG/IDIOMA00.TXT h_now)
if(h_old STREQUAL h_now)
  message(FATAL_ERROR "the old IDIOMA00.TXT is the one delivered now")
endif()
file(REMOVE ${dest}/delivered.sha256)
stage("program 4" ${source})
expect_same(${SRC}/data/LANG/IDIOMA00.TXT ${dest}/LANG/IDIOMA00.TXT "an old delivered language file is refreshed")
file(READ ${dest}/LANG/IDIOMA01.TXT content HEX)
if(NOT content STREQUAL before_LANG/IDIOMA01.TXT)
  message(FATAL_ERROR "a folder from before the record: the user's LANG/IDIOMA01.TXT replaced")
endif()
expect_kept_said(LANG/IDIOMA01.TXT)

# Versions that are in no list, such as a developer's changes of the source, are
# refreshed too once staging delivered them (the folder's record says so);
# display catalogues like language files. A catalogue then edited is kept.
foreach(version 1 2)
  foreach(f LANG/IDIOMA03.TXT LANG/DISPLAY03.TXT)
    file(APPEND ${source}/data/${f} "; version ${version}\r\n")
  endforeach()
  stage("program 5" ${source})
  foreach(f LANG/IDIOMA03.TXT LANG/DISPLAY03.TXT)
    expect_same(${source}/data/${f} ${dest}/${f} "${f}: changed source, version ${version}, delivered")
  endforeach()
  expect_kept_said(LANG/IDIOMA01.TXT)
endforeach()
file(APPEND ${dest}/LANG/DISPLAY03.TXT "; the user's page\r\n")
file(READ ${dest}/LANG/DISPLAY03.TXT edited)
file(APPEND ${source}/data/LANG/DISPLAY03.TXT "; version 3\r\n")
stage("program 6" ${source})
expect_text(${dest}/LANG/DISPLAY03.TXT "${edited}" "an edited catalogue is kept")
expect_kept_said(LANG/DISPLAY03.TXT LANG/IDIOMA01.TXT)

# A member of the folder's group may put a link or a pipe at any name in it.
# Staging writes nothing through a link and reads no pipe: it replaces the entry
# by the delivered file (a link to a folder by a real folder), says so, and what
# a link led to is as it was. The settings file and database, the user's own, are
# left where any entry is at their name, also a link that leads nowhere.
file(REMOVE_RECURSE ${dest})
stage("program 7")
set(outside ${WORK}/outside)
file(MAKE_DIRECTORY ${outside})
file(WRITE ${outside}/passwd "root's file\n")
file(WRITE ${outside}/quelvo "another program\n")
file(WRITE ${outside}/IDIOMA02.TXT "[G]\r\nL000=not delivered\r\n")
file(COPY_FILE ${SRC}/data/server/images/00.jpg ${outside}/00.jpg)  # the same bytes as delivered
set(links "delivered.sha256=passwd" "quelvo=quelvo" "server/images/00.jpg=00.jpg" "LANG/IDIOMA02.TXT=IDIOMA02.TXT")
foreach(link ${links})
  string(REGEX MATCH "^([^=]+)=(.+)$" link "${link}")
  file(REMOVE ${dest}/${CMAKE_MATCH_1})
  file(CREATE_LINK ${outside}/${CMAKE_MATCH_2} ${dest}/${CMAKE_MATCH_1} SYMBOLIC)
endforeach()
foreach(f quelvorele.INI quelvo.db)
  file(REMOVE ${dest}/${f})
  file(CREATE_LINK ${outside}/none/${f} ${dest}/${f} SYMBOLIC)
endforeach()
stage_keeping(${outside} "where a link led")
expect_replaced("regular file" "symbolic link" quelvo server/images/00.jpg LANG/IDIOMA02.TXT delivered.sha256)
expect_text(${dest}/quelvo "program 7" "a link at a program's name")
expect_same(${SRC}/data/server/images/00.jpg ${dest}/server/images/00.jpg "a link at a picture's name")
expect_same(${SRC}/data/LANG/IDIOMA02.TXT ${dest}/LANG/IDIOMA02.TXT "a link at a language file's name")
expect_recorded(LANG/IDIOMA02.TXT "the record written in place of a link")
entry(${dest}/quelvo got)
if(NOT got MATCHES "^regular file -rwx")
  message(FATAL_ERROR "the staged program is [${got}], not executable")
endif()
foreach(f quelvorele.INI quelvo.db)
  file(READ_SYMLINK ${dest}/${f} led)
  if(NOT led STREQUAL "${outside}/none/${f}" OR EXISTS ${outside}/none)
    message(FATAL_ERROR "the user's link ${f} that leads nowhere was replaced or written through")
  endif()
  expect_said("Left ${dest}/${f} as it is:")
endforeach()
expect_kept_said()

# Links to folders elsewhere, the language files' and the pages', holding a file
# of each kind staging looks at: an edited language file, a delivered one, a page.
file(MAKE_DIRECTORY ${outside}/LANG ${outside}/server/images)
file(WRITE ${outside}/LANG/IDIOMA01.TXT "[G]\r\nL000=edited\r\n")
file(COPY_FILE ${SRC}/data/LANG/IDIOMA00.TXT ${outside}/LANG/IDIOMA00.TXT)
file(WRITE ${outside}/server/QuelvoBus.html "stale")
foreach(folder LANG server)
  file(REMOVE_RECURSE ${dest}/${folder})
  file(CREATE_LINK ${outside}/${folder} ${dest}/${folder} SYMBOLIC)
endforeach()
stage_keeping(${outside} "into a folder a link led to")
expect_replaced("directory" "symbolic link" LANG server)
foreach(folder LANG server)
  expect_said("Replaced ${dest}/${folder}, which was a symbolic link, by a real folder.")
endforeach()
file(GLOB_RECURSE delivered RELATIVE ${SRC}/data "${data_pattern}/LANG/*" "${data_pattern}/server/*")
foreach(f ${delivered})
  expect_same(${SRC}/data/${f} ${dest}/${f} "${f} below a folder that was a link")
endforeach()
expect_kept_said()

# Pipes at a language file's name and at the record: never opened, replaced.
foreach(f LANG/IDIOMA04.TXT delivered.sha256)
  file(REMOVE ${dest}/${f})
  execute_process(COMMAND mkfifo ${dest}/${f} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot make a pipe at ${dest}/${f}")
  endif()
endforeach()
stage("program 7")
expect_replaced("regular file" "fifo" LANG/IDIOMA04.TXT delivered.sha256)
expect_same(${SRC}/data/LANG/IDIOMA04.TXT ${dest}/LANG/IDIOMA04.TXT "a pipe at a language file's name")
expect_recorded(LANG/IDIOMA04.TXT "the record written in place of a pipe")

# A real folder where a file belongs is not removed: staging stops, naming it.
file(REMOVE ${dest}/server/QuelvoBus.html)
file(MAKE_DIRECTORY ${dest}/server/QuelvoBus.html/inside)
run_staging("program 8" ${SRC} rc out)
string(REGEX REPLACE "[ \n]+" " " out "${out}")  # an error's lines are wrapped at blanks
string(REGEX REPLACE "[ \n]+" " " said "Cannot stage ${dest}/server/QuelvoBus.html: a folder is at its name.")
string(FIND "${out}" "${said}" at)
if(rc EQUAL 0 OR at EQUAL -1 OR NOT IS_DIRECTORY ${dest}/server/QuelvoBus.html/inside)
  message(FATAL_ERROR "a folder at a page's name: staging ended with [${rc}]: ${out}")
endif()
file(REMOVE_RECURSE ${dest}/server/QuelvoBus.html)
stage("program 8")
expect_same(${SRC}/data/server/QuelvoBus.html ${dest}/server/QuelvoBus.html "the page once its name is free")
literal(${dest} pattern)
file(GLOB_RECURSE left "${pattern}/.*" "${pattern}/*/.*")
if(left)
  message(FATAL_ERROR "staging left files it wrote under other names: ${left}")
endif()

# A staging cut short leaves what it wrote under a new name beside a name it
# writes (".<name>.<16 letters or digits>", and the journal of a database being
# built): the next one removes such a file or link (the link, not what it leads
# to), and says so. Anything else stays: a folder of that shape, and the user's
# files of any other shape.
string(RANDOM LENGTH 16 r)
string(RANDOM LENGTH 15 short)
set(leftovers .quelvo.INI.${r} .quelvo.db.${r} .quelvo.db.${r}-journal .delivered.sha256.${r} .quelvo.${r}
              LANG/.IDIOMA00.TXT.${r} server/images/.00.jpg.${r} curva/.FlexGrafica.html.${r})
set(users .quelvo.INI.${short} .quelvo.INI.${r}x .quelvo.INI.${r}-journal quelvo.INI.${r} .quelvo.INI.${r}.bak
          .notes.${r} .IDIOMA00.TXT.${r} LANG/.quelvo.INI.${r})
foreach(f ${leftovers} ${users})
  file(WRITE ${dest}/${f} "cut short\n")
endforeach()
file(REMOVE ${dest}/LANG/.IDIOMA00.TXT.${r} ${dest}/server/images/.00.jpg.${r})
file(CREATE_LINK ${outside}/passwd ${dest}/LANG/.IDIOMA00.TXT.${r} SYMBOLIC)
file(CREATE_LINK ${outside}/none ${dest}/server/images/.00.jpg.${r} SYMBOLIC)
file(MAKE_DIRECTORY ${dest}/.quelvorele.INI.${r})
stage_keeping(${outside} "where a leftover link led")
expect_removed("a staging cut short" ${leftovers})
foreach(f ${users})
  expect_text(${dest}/${f} "cut short\n" "a file of another shape than staging's")
endforeach()
if(NOT IS_DIRECTORY ${dest}/.quelvorele.INI.${r})
  message(FATAL_ERROR "staging removed a folder named as it names its files")
endif()
string(REGEX MATCHALL "\nRemoved " removed "\n${stage_output}")
list(LENGTH leftovers expected)
list(LENGTH removed said)
if(NOT said EQUAL expected)
  message(FATAL_ERROR "staging removed other entries than those it left; its output:\n${stage_output}")
endif()

# A store cut short leaves a hot journal beside the database, and the user then
# deletes the database to get the delivered one back. What is at its journals'
# names belonged to the deleted one: staging removes it (a link, never what it
# leads to) and says so, so the new database opens with no record and whole, not
# with the old one's pages rolled onto it. A pipe there is left. Beside a
# database that is there, its journal is its own and stays.
file(REMOVE ${dest}/quelvo.db)  # the link that led nowhere
stage("program 9")
query("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO equipos (DESCRIPCION, DIRECCION) SELECT 'meter ' || i, i FROM n" filled)
file(WRITE ${WORK}/cut_short.sql
     "PRAGMA cache_size = 2;\nBEGIN;\nDELETE FROM equipos;\n.shell cp quelvo.db-journal ../hot-journal\nROLLBACK;\n")
execute_process(COMMAND ${SQLITE3} quelvo.db INPUT_FILE ${WORK}/cut_short.sql WORKING_DIRECTORY ${dest}
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/hot-journal)
  message(FATAL_ERROR "no journal of a store under way could be kept")
endif()
file(REMOVE ${dest}/quelvo.db)
file(COPY_FILE ${WORK}/hot-journal ${dest}/quelvo.db-journal)
file(CREATE_LINK ${outside}/passwd ${dest}/quelvo.db-wal SYMBOLIC)
execute_process(COMMAND mkfifo ${dest}/quelvo.db-shm RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot make a pipe at ${dest}/quelvo.db-shm")
endif()
stage_keeping(${outside} "where a journal's link led")
expect_removed("the database that was deleted" quelvo.db-journal quelvo.db-wal)
entry(${dest}/quelvo.db-shm got)
if(NOT got MATCHES "^fifo ")
  message(FATAL_ERROR "staging removed a pipe at the database's -shm: [${got}]")
endif()
file(REMOVE ${dest}/quelvo.db-shm)
query("SELECT count(*) FROM equipos" meters)
query("PRAGMA integrity_check" integrity)
if(NOT meters STREQUAL "0" OR NOT integrity STREQUAL "ok")
  message(FATAL_ERROR "the database delivered anew holds ${meters} meters, integrity [${integrity}]")
endif()
file(COPY_FILE ${WORK}/hot-journal ${dest}/quelvo.db-journal)
stage("program 9")
expect_same(${WORK}/hot-journal ${dest}/quelvo.db-journal "the journal of a database that is there")
string(FIND "${stage_output}" "quelvo.db-journal" said)
if(NOT said EQUAL -1)
  message(FATAL_ERROR "staging spoke of the journal of a database that is there:\n${stage_output}")
endif()
file(REMOVE ${dest}/quelvo.db-journal)

# Staging's record of what it delivered, where this user may not read it, stops
# staging with its path, the reason and what to do; nothing is replaced.
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid EQUAL 0)
  message(STATUS "a record this user may not read not tried: root reads any file")
else()
  file(CHMOD ${dest}/delivered.sha256 PERMISSIONS OWNER_WRITE)
  run_staging("program 10" ${SRC} rc out)
  execute_process(COMMAND chmod u+r -- ${dest}/delivered.sha256)
  string(REGEX REPLACE "[ \n]+" " " out "${out}")
  string(FIND "${out}" "Cannot read ${dest}/delivered.sha256: Permission denied. It is staging's record" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "a record that cannot be read: staging ended with [${rc}]: ${out}")
  endif()
  expect_text(${dest}/quelvo "program 9" "the program after a record that cannot be read")
endif()

# users_modes(<mode> <group>): the user's files delivered last are regular files
# of that mode ("-rw-rw-r--") and group (its number), and the settings files hold
# the delivered bytes and the database its tables.
function(users_modes mode group)
  foreach(f quelvo.INI quelvorele.INI quelvo.db)
    execute_process(COMMAND env LC_ALL=C stat -c "%F %A %g" -- ${dest}/${f} OUTPUT_VARIABLE got
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "regular empty file" "regular file" got "${got}")
    if(NOT got STREQUAL "regular file ${mode} ${group}")
      message(FATAL_ERROR "${dest}: staging delivered ${f} as [${got}], not [regular file ${mode} ${group}]")
    endif()
  endforeach()
  expect_same(${SRC}/data/quelvo.INI ${dest}/quelvo.INI "the settings delivered again")
  expect_same(${SRC}/data/quelvorele.INI ${dest}/quelvorele.INI "the relay tool's settings delivered again")
  query("SELECT count(*) FROM modelosequipos" models)
  if(NOT models STREQUAL "7")
    message(FATAL_ERROR "${dest}: the database delivered again holds ${models} models")
  endif()
endfunction()

# A folder of one's own that its group may not write: the user's files as the
# umask makes new files.
set(dest ${WORK}/own)
set(staging_umask 027)
stage("program 1")
entry(${dest} got)
if(NOT got STREQUAL "directory drwxr-x---")
  message(FATAL_ERROR "under umask 027 the folder is [${got}]")
endif()
execute_process(COMMAND id -g OUTPUT_VARIABLE own_group OUTPUT_STRIP_TRAILING_WHITESPACE)
users_modes(-rw-r----- ${own_group})

# A program folder shared by a group, made as the README does, whose user
# deleted the settings files and the database to get the delivered ones back:
# staged again, whatever the umask, they are writable by the folder's group and
# in it (the set-group-ID bit gives it), as the programs make their files there,
# and staging's record is readable by the group. The programs and language files
# come without the group's and others' write, though the build and the clone gave
# them that (umask 002). Where the bit is missing a new file keeps the group of
# the user who stages, and with it the umask's permissions. Root shares the folder with a group of others (users,
# 100 on most systems), a normal user with his own primary group, and without the
# bit with another group of his if he has one.
execute_process(COMMAND id -G OUTPUT_VARIABLE groups OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE " " ";" groups "${groups}")
list(REMOVE_ITEM groups ${own_group})
if(uid EQUAL 0)
  set(shared_group 100)
  set(other_group 100)
else()
  set(shared_group ${own_group})
  set(other_group none)
  if(groups)
    list(GET groups 0 other_group)
  endif()
endif()
set(cases "g+s|022|-rw-rw-r--|${shared_group}|${shared_group}|-rw-r--r--"
          "g+s|077|-rw-rw----|${shared_group}|${shared_group}|-rw-r-----"
          "g-s|022|-rw-r--r--|${other_group}|${own_group}|-rw-r--r--")
foreach(case ${cases})
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 bit)
  list(GET case 1 staging_umask)
  list(GET case 2 mode)
  list(GET case 3 folder_group)
  list(GET case 4 file_group)
  list(GET case 5 record_mode)
  if(NOT folder_group MATCHES "^[0-9]+$")
    message(STATUS "a group folder without the set-group-ID bit not tried: this user has no group "
                   "besides his primary one to give it")
    continue()
  endif()
  set(dest "${WORK}/group ${bit} ${staging_umask}")
  stage("program 1" ${source})
  foreach(command "chgrp;-R;${folder_group};${dest}" "chmod;-R;g+rwX,o-rwx;${dest}" "chmod;g-w;${dest}/quelvo")
    execute_process(COMMAND ${command} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${command} failed")
    endif()
  endforeach()
  if(bit STREQUAL "g+s")
    execute_process(COMMAND find ${dest} -type d -exec chmod g+s {} + RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "cannot set the set-group-ID bit below ${dest}")
    endif()
  endif()
  file(REMOVE ${dest}/quelvo.INI ${dest}/quelvorele.INI ${dest}/quelvo.db ${dest}/LANG/IDIOMA00.TXT
              ${dest}/delivered.sha256)
  stage("program 2" ${source})
  users_modes(${mode} ${file_group})
  foreach(f_mode "quelvo|-rwxr-xr-x" "LANG/IDIOMA00.TXT|-rw-r--r--" "delivered.sha256|${record_mode}")
    string(REPLACE "|" ";" f_mode "${f_mode}")
    list(GET f_mode 0 f)
    list(GET f_mode 1 wanted)
    entry(${dest}/${f} got)
    if(NOT got STREQUAL "regular file ${wanted}")
      message(FATAL_ERROR "${dest}: staging delivered ${f} as [${got}], not [regular file ${wanted}]")
    endif()
  endforeach()
  expect_text(${dest}/quelvo "program 2" "the program refreshed in a group's folder")
endforeach()
unset(staging_umask)

message(STATUS "staging keeps the user's files and refreshes delivered program data, writes through no link, "
               "delivers the user's files to a group's folder for the group, and removes what it left")
