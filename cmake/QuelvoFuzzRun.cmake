# The corpus pass of one fuzz target, run by ctest: the target goes once over its
# seed corpus with TMPDIR set to a folder of its own, empty at the start; the pass
# fails when the target fails, and when it leaves anything in that folder (a
# target's temporary folders and databases go when it ends).
# cmake -DPROGRAM=<target> -DCORPUS=<folder> -DTMP=<scratch folder> -P QuelvoFuzzRun.cmake
file(REMOVE_RECURSE "${TMP}")
file(MAKE_DIRECTORY "${TMP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${TMP}" "${PROGRAM}" -runs=0 "${CORPUS}"
                RESULT_VARIABLE resultado)
if(NOT resultado EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${resultado}")
endif()
file(GLOB quedan LIST_DIRECTORIES true "${TMP}/*" "${TMP}/.*")
if(quedan)
  message(FATAL_ERROR "${PROGRAM} left in TMPDIR: ${quedan}")
endif()
file(REMOVE_RECURSE "${TMP}")
