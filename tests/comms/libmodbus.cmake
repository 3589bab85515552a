# libmodbus as an independent reference peer for the framing.
if(TARGET PkgConfig::LIBMODBUS)
  quelvo_add_test(comms_libmodbus_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/libmodbus_test.cpp ${CMAKE_CURRENT_LIST_DIR}/sender_fixture.h
    LIBS quelvo_comms quelvo_sim_meter PkgConfig::LIBMODBUS
    TIMEOUT 120)
endif()
