# Connection test and bus search of the record editor.
set(_connection_test_sources
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.h
  ${CMAKE_CURRENT_LIST_DIR}/connection_test.cpp
)
if(TARGET quelvo_comms)
  set(_connection_test_link quelvo_comms)
else()
  set(_connection_test_link quelvo_lookup)
endif()
if(TARGET quelvo_records)
  target_sources(quelvo_records PRIVATE ${_connection_test_sources})
  target_link_libraries(quelvo_records PUBLIC ${_connection_test_link})
else()
  target_sources(quelvo_records_editor PRIVATE ${_connection_test_sources})
  target_link_libraries(quelvo_records_editor PUBLIC ${_connection_test_link})
endif()
