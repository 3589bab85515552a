# Site values and secrets of a build. They are never literals in the code:
# every one reaches the program through the generated header quelvo_deploy.h.
set(QUELVO_WRITE_KEY "0x5A3C" CACHE STRING "Programming-enable value written to register 513")
set(QUELVO_MANUFACTURER_CODE_SHA256 "" CACHE STRING "SHA-256 (hex) of the manufacturer access code; empty disables it")
set(QUELVO_KEYWORD_TRACE_SHA256 "9ed14319c61b8a4ff8a08e8dc5ce096f96d758f7080f8781a681c38c6953eafc" CACHE STRING "SHA-256 (hex) of the trace keyword")
set(QUELVO_KEYWORD_MANUFACTURER_SHA256 "7faad17777fd9c63061887082c4c9853da6f6a5a32782e9609d054d5db76d279" CACHE STRING "SHA-256 (hex) of the manufacturer keyword")
set(QUELVO_KEYWORD_SEARCH_SHA256 "4a7cfd25beb6f008343e36a9ab87520a79e27aae11006d026381fc5d884435d1" CACHE STRING "SHA-256 (hex) of the bus-search keyword")
set(QUELVO_LOOKUP_HOST "lookup.quelvo.invalid" CACHE STRING "Default IMEI lookup server")
set(QUELVO_UPDATE_HOST "www.quelvo.invalid" CACHE STRING "Web server asked for the latest version")

# quelvo_deploy_header(<dir> [MANUFACTURER_CODE_SHA256 <hex>]): writes <dir>/quelvo_deploy.h
# from the values above; the tests use it for a build with a known manufacturer code.
function(quelvo_deploy_header dir)
  cmake_parse_arguments(D "" "MANUFACTURER_CODE_SHA256" "" ${ARGN})
  if(DEFINED D_MANUFACTURER_CODE_SHA256)
    set(QUELVO_MANUFACTURER_CODE_SHA256 "${D_MANUFACTURER_CODE_SHA256}")
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/quelvo_deploy.h.in ${dir}/quelvo_deploy.h @ONLY)
endfunction()

set(QUELVO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
quelvo_deploy_header(${QUELVO_GENERATED_DIR})

add_library(quelvo_deploy INTERFACE)
target_include_directories(quelvo_deploy INTERFACE ${QUELVO_GENERATED_DIR})
