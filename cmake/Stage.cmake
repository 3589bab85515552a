# `stage` assembles a complete program folder in build/stage: both programs and
# everything delivered beside them, with the database built from schema and seed.
set(QUELVO_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
add_custom_target(stage
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR} -DDEST=${QUELVO_STAGE_DIR}
          "-DPROGRAMS=$<TARGET_FILE:quelvo>|$<TARGET_FILE:quelvorele>" -P ${CMAKE_SOURCE_DIR}/cmake/StageFolder.cmake
  DEPENDS quelvo quelvorele
  VERBATIM
  COMMENT "Staging the program folder in ${QUELVO_STAGE_DIR}")
