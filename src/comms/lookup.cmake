# IMEI lookup: request and answer texts, and the exchange over the TCP link.
set(_lookup_sources
  ${CMAKE_CURRENT_LIST_DIR}/lookup.h
  ${CMAKE_CURRENT_LIST_DIR}/lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lookup_answer.cpp
)
if(TARGET quelvo_comms)
  target_sources(quelvo_comms PRIVATE ${_lookup_sources} ${CMAKE_CURRENT_LIST_DIR}/lookup_link.cpp)
else()
  # Until the link layer exists the lookup builds on its own.
  add_library(quelvo_lookup STATIC ${_lookup_sources})
  target_include_directories(quelvo_lookup PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quelvo_lookup PUBLIC quelvo_platform Qt6::Core)
endif()
