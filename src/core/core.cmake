add_library(quelvo_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/program.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language.cpp
)
target_include_directories(quelvo_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quelvo_core PUBLIC quelvo_platform quelvo_deploy Qt6::Core Qt6::Widgets Qt6::Sql)
if(TARGET quelvo_helpers)
  target_link_libraries(quelvo_core PUBLIC quelvo_helpers)
endif()
target_sources(quelvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/file_dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_login.cpp
  ${CMAKE_CURRENT_LIST_DIR}/startup.cpp
)
