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
if(TARGET quelvo_app AND TARGET quelvo_records AND TARGET quelvo_test_db)
  quelvo_add_test(core_app_startup_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_startup_test.cpp
    LIBS quelvo_app quelvo_test_db
    TIMEOUT 120)
  if(TARGET quelvo_web)
    target_compile_definitions(core_app_startup_test PRIVATE QUELVO_TEST_WEB)
  endif()
endif()
