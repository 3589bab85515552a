if(TARGET quelvo_comms)
  set(_periph_comms_lib quelvo_comms)
else()
  set(_periph_comms_lib quelvo_settingsdlg)
endif()
quelvo_add_test(comms_update_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
  LIBS ${_periph_comms_lib} quelvo_fake_update_server
  TIMEOUT 60)
quelvo_add_test(comms_frm_config_pro_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro_test.cpp
  LIBS ${_periph_comms_lib} quelvo_fake_update_server
  TIMEOUT 60)
