# Update check: the version question to the maker's web server.
target_sources(quelvo_comms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/update_check.h
  ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
)
target_link_libraries(quelvo_comms PUBLIC Qt6::Network quelvo_deploy)
