# Record editor: validation table, keywords, fields by kind, store; connection
# test and bus search against the simulated meter and the fake lookup server.
quelvo_add_test(test_records_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_validation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_window_test.cpp
  LIBS quelvo_records quelvo_test_db
  TIMEOUT 120)
quelvo_add_test(test_records_connection
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/connection_search_test.cpp
  LIBS quelvo_records quelvo_sim_meter quelvo_fake_lookup Qt6::Test
  TIMEOUT 180)
quelvo_add_test(test_records_commands
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
  LIBS quelvo_records quelvo_test_db
  TIMEOUT 120)
