# `stage` assembles a complete program folder in build/stage: both programs and
# everything delivered beside them, with the database built from schema and seed.
set(QUELVO_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(_stage_deps)
set(_stage_programs)
foreach(t quelvo quelvorele)
  if(TARGET ${t})
    list(APPEND _stage_deps ${t})
    list(APPEND _stage_programs "$<TARGET_FILE:${t}>")
  endif()
endforeach()
string(REPLACE ";" "|" _stage_programs "${_stage_programs}")
add_custom_target(stage
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DDEST=${QUELVO_STAGE_DIR}
          "-DPROGRAMS=${_stage_programs}" -P ${CMAKE_SOURCE_DIR}/cmake/StageFolder.cmake
  DEPENDS ${_stage_deps}
  VERBATIM
  COMMENT "Staging the program folder in ${QUELVO_STAGE_DIR}")
