# quelvo_records: the main window (equipment list and selected equipment); the
# other parts of src/records add their sources to it with target_sources().
add_library(quelvo_records STATIC
  ${CMAKE_CURRENT_LIST_DIR}/frm_fichas.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_fichas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/connection_fields.h
)
target_include_directories(quelvo_records PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quelvo_records PUBLIC quelvo_core Qt6::Widgets)
if(TARGET quelvo_helpers)
  target_link_libraries(quelvo_records PUBLIC quelvo_helpers)
endif()
if(TARGET quelvo_comms)
  target_link_libraries(quelvo_records PUBLIC quelvo_comms)
  if(EXISTS ${CMAKE_SOURCE_DIR}/src/comms/analizador.h)
    # The trace window opens by double-click in manufacturer mode.
    target_compile_definitions(quelvo_records PRIVATE QUELVO_CON_TRAZA)
  endif()
endif()
