# Record editor: validation table, keywords, fields by kind, store.
if(TARGET quelvo_records)
  set(_editor_lib quelvo_records)
else()
  set(_editor_lib quelvo_records_editor)
endif()
quelvo_add_test(test_records_editor
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/editor_validation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/editor_window_test.cpp
  LIBS ${_editor_lib} quelvo_test_db
  TIMEOUT 120)
