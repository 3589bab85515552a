quelvo_add_test(comms_link_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sender_fixture.h
  LIBS quelvo_comms quelvo_sim_meter
  TIMEOUT 120)
