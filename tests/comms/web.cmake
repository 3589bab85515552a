# Web window, local XML service, XML answers and web exports.
if(TARGET quelvo_web)
  quelvo_add_test(web_answers_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_answers_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/xml_service_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/web_exports_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/web_paths_test.cpp
    LIBS quelvo_web quelvo_test_db
    TIMEOUT 60)
  target_include_directories(web_answers_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
if(TARGET quelvo_web)
  quelvo_add_test(web_socket_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/xml_server_test.cpp
    LIBS quelvo_web quelvo_test_db
    TIMEOUT 120)
  target_include_directories(web_socket_test PRIVATE ${CMAKE_SOURCE_DIR}/tests)
endif()
if(TARGET quelvo_web)
  # The browser test has its own main: the page's scheme is registered before the
  # application is created.
  add_executable(web_page_test ${CMAKE_CURRENT_LIST_DIR}/web_page_test.cpp)
  target_link_libraries(web_page_test PRIVATE quelvo_web quelvo_test_db GTest::gtest)
  target_include_directories(web_page_test PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/src)
  add_test(NAME web_page_test COMMAND web_page_test)
  set_tests_properties(web_page_test PROPERTIES TIMEOUT 180
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QUELVO_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endif()
