# Start-up, settings file, language texts and shared helpers.
quelvo_add_test(core_helpers_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/helpers_test.cpp
  LIBS quelvo_helpers
  TIMEOUT 60)
quelvo_add_test(core_settings_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp ${CMAKE_CURRENT_LIST_DIR}/language_test.cpp
  LIBS quelvo_core
  TIMEOUT 60)
quelvo_add_test(core_startup_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp
  LIBS quelvo_core
  TIMEOUT 60)
if(TARGET quelvo_test_db)
  quelvo_add_test(core_delivered_files_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/delivered_files_test.cpp
    LIBS quelvo_core quelvo_test_db
    TIMEOUT 60)
endif()
