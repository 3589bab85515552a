# Program settings dialog.
set(_settings_dialog_sources
  ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro.cpp
)
if(TARGET quelvo_comms)
  target_sources(quelvo_comms PRIVATE ${_settings_dialog_sources})
else()
  # Until the link layer exists the settings dialog and the update check build on their own.
  if(NOT TARGET quelvo_settingsdlg)
    add_library(quelvo_settingsdlg STATIC)
    target_include_directories(quelvo_settingsdlg PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(quelvo_settingsdlg PUBLIC quelvo_core quelvo_platform quelvo_deploy Qt6::Network Qt6::Widgets)
  endif()
  target_sources(quelvo_settingsdlg PRIVATE ${_settings_dialog_sources})
endif()
