quelvo_add_test(core_display_codes_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_codes_test.cpp
  LIBS quelvo_core
  TIMEOUT 60)
quelvo_add_test(core_tariff_tables_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tariff_tables_test.cpp
  LIBS quelvo_core
  TIMEOUT 60)
