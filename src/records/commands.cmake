# Commands of the main window's buttons (new, edit, delete, dialogs, web window).
target_sources(quelvo_records PRIVATE ${CMAKE_CURRENT_LIST_DIR}/frm_fichas_commands.cpp)
target_compile_definitions(quelvo_records PRIVATE QUELVO_FRMFICHAS_COMANDOS)
if(TARGET quelvo_comms)
  target_compile_definitions(quelvo_records PRIVATE QUELVO_CON_CONFIGPRO QUELVO_CON_GSM)
elseif(TARGET quelvo_settingsdlg)
  target_link_libraries(quelvo_records PUBLIC quelvo_settingsdlg)
  target_compile_definitions(quelvo_records PRIVATE QUELVO_CON_CONFIGPRO)
endif()
