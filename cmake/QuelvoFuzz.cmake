# Fuzz targets: one executable per entry point that takes outside bytes, each
# defining LLVMFuzzerTestOneInput.
#
# With QUELVO_FUZZ=ON (a clang build of its own: scripts/fuzz, and the corpus
# pass of scripts/test) the whole tree is compiled with AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, and each target is a
# libFuzzer program. In the ordinary build the same target sources link a small
# driver that runs every file of the seed corpus once, so the targets keep
# compiling and the seeds stay clean with any compiler.
#
# Either way ctest runs each target once over fuzz/corpus/<name> (label "fuzz"),
# with the same command line: <target> -runs=0 <corpus folder>, with TMPDIR set
# to an empty folder of its own that the target must leave empty
# (QuelvoFuzzRun.cmake).
option(QUELVO_FUZZ "Build the fuzz targets as libFuzzer programs with ASan and UBSan (clang only)" OFF)

if(QUELVO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUELVO_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
  endif()
  add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Every fuzz target, so one build command makes them all.
add_custom_target(quelvo_fuzzers)

# quelvo_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# Builds fuzz_<name> and registers its corpus pass over fuzz/corpus/<name>.
function(quelvo_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(target fuzz_${name})
  add_executable(${target} ${F_SOURCES})
  target_link_libraries(${target} PRIVATE quelvo_fuzz_support ${F_LIBS})
  if(QUELVO_FUZZ)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${target} PRIVATE quelvo_fuzz_corpus_driver)
  endif()
  add_dependencies(quelvo_fuzzers ${target})
  set(corpus ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${name} has no seed corpus in ${corpus}")
  endif()
  add_test(NAME ${target}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DCORPUS=${corpus}
            -DTMP=${CMAKE_CURRENT_BINARY_DIR}/fuzz-tmp/${name} -P ${CMAKE_SOURCE_DIR}/cmake/QuelvoFuzzRun.cmake)
  set_tests_properties(${target} PROPERTIES TIMEOUT 300 LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QUELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR};UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
