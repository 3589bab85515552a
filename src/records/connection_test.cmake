# Connection test and bus search of the record editor.
target_sources(quelvo_records PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.h
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
)
target_link_libraries(quelvo_records PUBLIC quelvo_comms)
