find_package(Qt6 REQUIRED COMPONENTS Test)
quelvo_add_test(frm_fichas_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frm_fichas_test.cpp
  LIBS quelvo_records quelvo_test_db Qt6::Test
  TIMEOUT 120)
