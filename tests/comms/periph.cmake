quelvo_add_test(comms_update_check_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_check_test.cpp
  LIBS quelvo_comms quelvo_fake_update_server
  TIMEOUT 60)
quelvo_add_test(comms_frm_config_pro_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro_test.cpp
  LIBS quelvo_comms quelvo_fake_update_server
  TIMEOUT 60)
