quelvo_add_test(core_stores_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/stores_test.cpp
  LIBS quelvo_core quelvo_test_db Qt6::Sql
  TIMEOUT 60)
