if(TARGET quelvo_records)
  set(_periph_records_lib quelvo_records)
else()
  set(_periph_records_lib quelvo_records_periph)
endif()
quelvo_add_test(records_command_line_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp ${CMAKE_CURRENT_LIST_DIR}/periph_database.h
  LIBS ${_periph_records_lib} Qt6::Sql
  TIMEOUT 60)
