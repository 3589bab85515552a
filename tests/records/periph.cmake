quelvo_add_test(records_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
  LIBS quelvo_records quelvo_test_db Qt6::Sql
  TIMEOUT 60)
quelvo_add_test(records_import_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/import_test.cpp
  LIBS quelvo_records quelvo_test_db Qt6::Sql
  TIMEOUT 60)
