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
#
# Other users may write in DEST (a group's program folder), so staging never
# writes through a link there, nor into a folder reached through one: each file
# is written under a new name beside it and renamed over its name, which replaces
# a link (the link, never what it leads to) or a pipe there, and a folder below
# DEST that is a link is made a real folder; the output names each entry so
# replaced. Only regular files in DEST are read. A settings file or database
# copied only where DEST has none is not copied where an entry of any kind is at
# its name, a link that leads nowhere included.
#
# The user's files staging delivers (settings, database) take the permissions of
# the umask; in a folder its group may write, they are also readable and writable
# by that group where they are in the folder's group (as its set-group-ID bit
# makes them), as the programs make their own files there; so is staging's own
# record there, for the group to read. Programs and program data are delivered
# with the permissions of the files delivered less the group's and others'
# write, whatever the build's umask gave them. A staging cut short leaves a file
# under a name of the shape staging writes under (".<name>.<16 letters or
# digits>"): the next one removes it, or a link there (never what it leads to).
#
# A database delivered because DEST has none is new: what stands at its journals'
# names (-journal, -wal, -shm) belonged to the one deleted, and SQLite would roll
# it onto the new one, so it is removed (a regular file or a link, never what the
# link leads to), and the output names each. Beside a database that is there,
# its journals are its own and left alone.
#
# Paths are taken literally: a folder whose name holds a character a pattern
# would read ([, ], *, ?) is looked in as named.

# entry_kinds(<path>...): kind_<path> set, for each path, to what is at the path
# itself, without following a link or opening anything: "regular file",
# "directory", "symbolic link", "fifo", "socket", ..., or "" where there is
# nothing; mode_<path> to its permissions (octal, as "755"). One look for all.
function(entry_kinds)
  execute_process(COMMAND env LC_ALL=C stat -c "%F|%a|%n" -- ${ARGN} OUTPUT_VARIABLE lines ERROR_QUIET)
  foreach(path ${ARGN})
    set("kind_${path}" "" PARENT_SCOPE)
  endforeach()
  string(REPLACE "\n" ";" lines "${lines}")
  foreach(line ${lines})
    if(line MATCHES "^([^|]+)\\|([0-7]+)\\|(.+)$")
      set(kind "${CMAKE_MATCH_1}")
      if(kind STREQUAL "regular empty file")
        set(kind "regular file")
      endif()
      set("kind_${CMAKE_MATCH_3}" "${kind}" PARENT_SCOPE)
      set("mode_${CMAKE_MATCH_3}" "${CMAKE_MATCH_2}" PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# real_folder(<folder> <what is at it>): a folder below DEST, whose own folder is
# real already, made a real folder where it is missing or a link (the link is
# removed, not what it leads to).
function(real_folder path kind)
  if(kind STREQUAL "symbolic link")
    file(REMOVE ${path})
    message(NOTICE "Replaced ${path}, which was a symbolic link, by a real folder.")
    set(kind "")
  endif()
  if(kind STREQUAL "")
    file(MAKE_DIRECTORY ${path})
    entry_kinds(${path})
    set(kind "${kind_${path}}")
  endif()
  if(NOT kind STREQUAL "directory")
    message(FATAL_ERROR "Cannot stage into ${path}: it is a ${kind}, not a folder.")
  endif()
endfunction()

# literal_pattern(<path> <var>): path as a pattern that matches it alone, each
# character a pattern reads ([, ], *, ?) in a class of its own.
function(literal_pattern path var)
  string(REGEX REPLACE "([][*?])" "[\\1]" escaped "${path}")
  set(${var} "${escaped}" PARENT_SCOPE)
endfunction()

# temp_beside(<target> <var>): a new name in target's folder to write target under.
function(temp_beside target var)
  get_filename_component(folder ${target} DIRECTORY)
  get_filename_component(name ${target} NAME)
  set(temp "")
  while(temp STREQUAL "" OR EXISTS "${temp}" OR IS_SYMLINK "${temp}")
    string(RANDOM LENGTH 16 random)
    set(temp "${folder}/.${name}.${random}")
  endwhile()
  set(${var} ${temp} PARENT_SCOPE)
endfunction()

# replace_with(<temp> <target> <what is at target> <what temp is>): temp renamed
# over target, which replaces whatever non-folder entry is there without
# following it.
function(replace_with temp target kind what)
  if(kind STREQUAL "directory")
    file(REMOVE ${temp})
    message(FATAL_ERROR "Cannot stage ${target}: a folder is at its name.")
  endif()
  file(RENAME ${temp} ${target} RESULT rc)
  if(NOT rc EQUAL 0)
    file(REMOVE ${temp})
    message(FATAL_ERROR "Cannot stage ${target}: ${rc}")
  endif()
  if(NOT kind STREQUAL "" AND NOT kind STREQUAL "regular file")
    message(NOTICE "Replaced ${target}, which was a ${kind}, by ${what}.")
  endif()
endfunction()

# delivered_permissions(<octal mode> <var>): the permissions a delivered file
# gets for a source of that mode: its owner's, and the group's and others' read
# and execute, never their write.
function(delivered_permissions mode var)
  if(NOT mode MATCHES "^[0-7]+$")
    message(FATAL_ERROR "Cannot stage: the permissions of a delivered file could not be read.")
  endif()
  string(PREPEND mode "00")
  string(LENGTH "${mode}" length)
  math(EXPR from "${length} - 3")
  set(permissions "")
  foreach(who OWNER GROUP WORLD)
    string(SUBSTRING "${mode}" ${from} 1 digit)
    math(EXPR from "${from} + 1")
    foreach(bit_name "4;READ" "1;EXECUTE" "2;WRITE")
      list(GET bit_name 0 bit)
      list(GET bit_name 1 name)
      math(EXPR set "${digit} & ${bit}")
      if(set AND (who STREQUAL "OWNER" OR NOT name STREQUAL "WRITE"))
        list(APPEND permissions ${who}_${name})
      endif()
    endforeach()
  endforeach()
  set(${var} ${permissions} PARENT_SCOPE)
endfunction()

# place_file(<source> <target> <what is at target>): a copy of source at target,
# unless a regular file there holds the same bytes already (a running program is
# not replaced needlessly). The copy takes source's permissions less the group's
# and others' write (mode_<source>, from entry_kinds).
function(place_file source target kind)
  if(kind STREQUAL "regular file")
    file(SHA256 ${source} wanted)
    file(SHA256 ${target} present)
    if(present STREQUAL wanted)
      return()
    endif()
  endif()
  temp_beside(${target} temp)
  file(COPY_FILE ${source} ${temp})
  set(mode "${mode_${source}}")
  if("${kind_${source}}" STREQUAL "symbolic link")
    execute_process(COMMAND stat -L -c %a -- ${source} OUTPUT_VARIABLE mode OUTPUT_STRIP_TRAILING_WHITESPACE)
  endif()
  delivered_permissions("${mode}" permissions)
  file(CHMOD ${temp} PERMISSIONS ${permissions})
  replace_with(${temp} ${target} "${kind}" "the delivered file")
endfunction()

# folder_of_group(<folder> <var>): the number of the group of folder where that
# group may write it, else "".
function(folder_of_group folder var)
  execute_process(COMMAND env LC_ALL=C stat -L -c "%A|%g" -- ${folder} OUTPUT_VARIABLE got ERROR_QUIET)
  if(got MATCHES "^d....w....\\|([0-9]+)")
    set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${var} "" PARENT_SCOPE)
  endif()
endfunction()

# users_copy(<source> <target> <var> [<group's bits> [TEXT]]): a new file beside
# target in DEST holding source's bytes (with TEXT, source is the text itself, a
# line end added), its name in var. The shell makes it only where nothing is at
# its name (noclobber: never through a link), with the user's umask. In a folder
# its group may write (dest_group: DEST's group, looked up once), the group's
# bits (rw by default) are let through the umask too, and kept only where the
# file took the folder's group; else it is made again without. Whether files made
# in DEST take its group is found at the first file, and holds for the rest.
# Nothing is changed on the file once made, so nothing can be changed through a
# link put at its name meanwhile.
function(users_copy source target var)
  set(bits rw)
  if(ARGC GREATER 3)
    set(bits ${ARGV3})
  endif()
  set(from file)
  if(ARGC GREATER 4)
    set(from text)
  endif()
  get_property(takes_group GLOBAL PROPERTY dest_files_take_group)
  set(tries own)
  if(NOT dest_group STREQUAL "" AND NOT "${takes_group}" STREQUAL "no")
    set(tries group own)
  endif()
  foreach(share ${tries})
    temp_beside(${target} temp)
    # The shell tells the group the file took where that is not known yet.
    set(tell quiet)
    if(share STREQUAL "group" AND "${takes_group}" STREQUAL "")
      set(tell group)
    endif()
    execute_process(COMMAND sh -c [[set -C; if [ "$3" = group ]; then umask "g+$4"; fi
                                    if [ "$5" = text ]; then printf '%s\n' "$1"; else cat -- "$1"; fi > "$2" &&
                                    if [ "$6" = group ]; then stat -c %g -- "$2"; fi]]
                            sh "${source}" ${temp} ${share} ${bits} ${from} ${tell}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE got ERROR_VARIABLE err OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT rc EQUAL 0)
      file(REMOVE ${temp})
      message(FATAL_ERROR "Cannot stage ${target}: ${err}")
    endif()
    if(share STREQUAL "own" OR "${takes_group}" STREQUAL "yes")
      break()
    endif()
    if(got STREQUAL "${dest_group}")
      set_property(GLOBAL PROPERTY dest_files_take_group yes)
      break()
    endif()
    set_property(GLOBAL PROPERTY dest_files_take_group no)
    file(REMOVE ${temp})
  endforeach()
  set(${var} ${temp} PARENT_SCOPE)
endfunction()

# users_entry(<target> <what is at target> <var>): whether an entry of any kind
# is at target; it is the user's, and left as it is.
function(users_entry target kind var)
  if(kind STREQUAL "symbolic link" AND NOT EXISTS ${target})
    message(NOTICE "Left ${target} as it is: it is a link that leads nowhere, so nothing was copied to it.")
  endif()
  if(kind STREQUAL "")
    set(${var} FALSE PARENT_SCOPE)
  else()
    set(${var} TRUE PARENT_SCOPE)
  endif()
endfunction()

# place_new(<temp> <target>): temp renamed to target only where nothing is at
# target; else it is dropped.
function(place_new temp target)
  file(RENAME ${temp} ${target} NO_REPLACE RESULT rc)
  # Renaming without replacing may link the new name and keep the old one.
  file(REMOVE ${temp})
  if(NOT rc EQUAL 0 AND NOT rc STREQUAL "NO_REPLACE")
    message(FATAL_ERROR "Cannot stage ${target}: ${rc}")
  endif()
endfunction()

# remove_leftovers(<target>...): what a staging cut short left beside each target
# under a name temp_beside gives (".<name>.<random>", and the journal of a
# database being built) is removed where it is a regular file or a link (the
# link, never what it leads to); anything else there, or under another name, is
# left. The output names each entry removed.
function(remove_leftovers)
  string(REPEAT "[A-Za-z0-9]" 16 random)
  set(found "")
  foreach(target ${ARGN})
    get_filename_component(folder ${target} DIRECTORY)
    get_filename_component(name ${target} NAME)
    if(NOT DEFINED "beside_${folder}")
      literal_pattern(${folder} pattern)
      file(GLOB "beside_${folder}" LIST_DIRECTORIES true "${pattern}/.*")
    endif()
    set(shape "^${random}$")
    if(name STREQUAL "quelvo.db")
      set(shape "^${random}(-journal)?$")
    endif()
    string(LENGTH ".${name}." length)
    foreach(path ${beside_${folder}})
      get_filename_component(entry ${path} NAME)
      string(FIND "${entry}" ".${name}." at)
      if(at EQUAL 0)
        string(SUBSTRING "${entry}" ${length} -1 tail)
        if(tail MATCHES "${shape}")
          list(APPEND found ${folder}/${entry})
        endif()
      endif()
    endforeach()
  endforeach()
  if(found)
    entry_kinds(${found})
  endif()
  foreach(path ${found})
    if("${kind_${path}}" STREQUAL "regular file" OR "${kind_${path}}" STREQUAL "symbolic link")
      file(REMOVE ${path})
      message(NOTICE "Removed ${path}, left by a staging cut short.")
    endif()
  endforeach()
endfunction()

set(versions_file ${SRC}/data/delivered-versions.sha256)
if(NOT EXISTS ${versions_file})
  message(FATAL_ERROR "${versions_file} is missing: scripts/delivered-versions writes it")
endif()
set(record_file ${DEST}/delivered.sha256)

file(MAKE_DIRECTORY ${DEST})
folder_of_group(${DEST} dest_group)
literal_pattern(${SRC}/data pattern)
file(GLOB_RECURSE delivered RELATIVE ${SRC}/data "${pattern}/*")
list(REMOVE_ITEM delivered schema.sql seed.sql delivered-versions.sha256)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")

# The folders below DEST, each after the one it is in.
set(folders "")
foreach(rel ${delivered})
  get_filename_component(folder "${rel}" DIRECTORY)
  while(NOT folder STREQUAL "")
    list(APPEND folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
set(folder_paths "")
foreach(folder ${folders})
  list(APPEND folder_paths ${DEST}/${folder})
endforeach()
entry_kinds(${folder_paths})
set(seen TRUE)
foreach(path ${folder_paths})
  if(NOT seen)  # a folder was made anew: what was seen below it is gone
    entry_kinds(${path})
  endif()
  if(NOT "${kind_${path}}" STREQUAL "directory")
    set(seen FALSE)
  endif()
  real_folder(${path} "${kind_${path}}")
endforeach()

# What is at each name staging writes.
set(targets ${record_file} ${DEST}/quelvo.db)
foreach(rel ${delivered})
  list(APPEND targets ${DEST}/${rel})
endforeach()
foreach(p ${PROGRAMS})
  if(p)
    get_filename_component(name ${p} NAME)
    list(APPEND targets ${DEST}/${name})
  endif()
endforeach()
remove_leftovers(${targets})
set(journals ${DEST}/quelvo.db-journal ${DEST}/quelvo.db-wal ${DEST}/quelvo.db-shm)
set(sources "")
foreach(rel ${delivered})
  list(APPEND sources ${SRC}/data/${rel})
endforeach()
entry_kinds(${targets} ${journals} ${sources} ${PROGRAMS})

# "<sha256>  <path below data/>" lines: every delivered version, and what DEST got.
file(STRINGS ${versions_file} delivered_versions)
set(recorded "")
if(kind_${record_file} STREQUAL "regular file")
  execute_process(COMMAND cat -- ${record_file} RESULT_VARIABLE rc OUTPUT_VARIABLE recorded ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REGEX REPLACE "^.*: ([^:\n]+)\n*$" "\\1" reason "${err}")
    message(FATAL_ERROR "Cannot read ${record_file}: ${reason}. It is staging's record of what it delivered "
                        "there: let this user read it (as its owner or root), or delete it and stage again.")
  endif()
  string(REGEX REPLACE "\n$" "" recorded "${recorded}")
  string(REPLACE "\n" ";" recorded "${recorded}")
elseif(kind_${record_file} STREQUAL "directory")
  message(FATAL_ERROR "Cannot stage ${record_file}: a folder is at its name.")
endif()

set(record "")
set(kept "")
foreach(rel ${delivered})
  set(target ${DEST}/${rel})
  set(kind "${kind_${target}}")
  if(rel MATCHES "^LANG/")
    file(SHA256 ${SRC}/data/${rel} current)
    if(kind STREQUAL "regular file")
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
  elseif(rel MATCHES "\\.(INI|db)$")
    users_entry(${target} "${kind}" present)
    if(NOT present)
      users_copy(${SRC}/data/${rel} ${target} temp)
      place_new(${temp} ${target})
    endif()
    continue()
  endif()
  place_file(${SRC}/data/${rel} ${target} "${kind}")
endforeach()
list(JOIN record "\n" record_text)
if(dest_group STREQUAL "")
  temp_beside(${record_file} temp)
  file(WRITE ${temp} "${record_text}\n")
else()
  users_copy("${record_text}" ${record_file} temp r TEXT)
endif()
replace_with(${temp} ${record_file} "${kind_${record_file}}" "a new record")
foreach(rel ${kept})
  message(NOTICE "Kept ${DEST}/${rel}: it was edited there, so the delivered version was not copied over it "
                 "(delete the file and stage again to take the delivered one).")
endforeach()

foreach(p ${PROGRAMS})
  if(p)
    get_filename_component(name ${p} NAME)
    place_file(${p} ${DEST}/${name} "${kind_${DEST}/${name}}")
  endif()
endforeach()
if(EXISTS ${SRC}/data/schema.sql)
  users_entry(${DEST}/quelvo.db "${kind_${DEST}/quelvo.db}" present)
  if(NOT present)
    find_program(SQLITE3 sqlite3 REQUIRED)
    # Built under a new name, and given its own only where nothing took its name;
    # built into an empty file made as the user's (sqlite3 would make its own
    # with no more than read for the group).
    users_copy(/dev/null ${DEST}/quelvo.db db)
    # The statements go to the shell as its arguments, not as paths: a path in
    # one of its dot commands would be split at blanks and quotes. Each starts on
    # a new line, so that a leading comment ("-- ...") is not read as an option.
    file(READ ${SRC}/data/schema.sql schema)
    file(READ ${SRC}/data/seed.sql seed)
    execute_process(COMMAND ${SQLITE3} -bail ${db} "\n${schema}" "\n${seed}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      file(REMOVE ${db} ${db}-journal)
      message(FATAL_ERROR "could not build quelvo.db from ${SRC}/data/schema.sql and seed.sql")
    endif()
    foreach(journal ${journals})
      if("${kind_${journal}}" STREQUAL "regular file" OR "${kind_${journal}}" STREQUAL "symbolic link")
        file(REMOVE ${journal})
        message(NOTICE "Removed ${journal}, left by the database that was deleted.")
      endif()
    endforeach()
    place_new(${db} ${DEST}/quelvo.db)
  endif()
endif()
