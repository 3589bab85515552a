quelvo_add_test(database_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/database_test.cpp
  LIBS quelvo_core quelvo_test_db
  TIMEOUT 120)
