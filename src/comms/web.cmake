# Web window, local XML service, XML answers and web exports.
if(TARGET Qt6::WebEngineWidgets AND TARGET quelvo_codec)
  add_library(quelvo_web STATIC
    ${CMAKE_CURRENT_LIST_DIR}/xml_answers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/xml_service.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_exports.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mf.cpp
  )
  target_include_directories(quelvo_web PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quelvo_web PUBLIC quelvo_codec quelvo_core Qt6::Network Qt6::Sql Qt6::Widgets Qt6::WebEngineWidgets)
  if(TARGET quelvo_comms)
    target_link_libraries(quelvo_comms PUBLIC quelvo_web)
  endif()
else()
  message(WARNING "Qt WebEngine or the codec library missing: the web window and the local XML service are not built")
endif()
