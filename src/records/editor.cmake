# Record editor: fields by connection kind and model, validation, keywords, store.
target_sources(quelvo_records PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frm_editar_ficha.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_editar_ficha.cpp
)
target_link_libraries(quelvo_records PUBLIC quelvo_deploy)
