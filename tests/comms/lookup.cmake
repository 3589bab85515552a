# IMEI lookup: answer rules and the exchange against the fake lookup server.
if(TARGET quelvo_comms)
  set(_lookup_lib quelvo_comms)
else()
  set(_lookup_lib quelvo_lookup)
endif()
quelvo_add_test(test_comms_lookup
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lookup_test.cpp
  LIBS ${_lookup_lib} quelvo_fake_lookup Qt6::Network
  TIMEOUT 120)
