# Record editor: fields by connection kind and model, validation, keywords, store.
set(_editor_sources
  ${CMAKE_CURRENT_LIST_DIR}/frm_editar_ficha.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_editar_ficha.cpp
)
if(TARGET quelvo_records)
  target_sources(quelvo_records PRIVATE ${_editor_sources})
  target_link_libraries(quelvo_records PUBLIC quelvo_deploy)
else()
  # Until the records library exists the editor builds on its own.
  add_library(quelvo_records_editor STATIC ${_editor_sources})
  target_include_directories(quelvo_records_editor PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quelvo_records_editor PUBLIC quelvo_core quelvo_helpers quelvo_deploy Qt6::Widgets)
endif()
