# Modem dialogue against the scripted modem on a pseudo-terminal.
if(TARGET quelvo_comms)
  set(_modem_lib quelvo_comms)
else()
  set(_modem_lib quelvo_modem)
endif()
quelvo_add_test(modem_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_test.cpp
  LIBS ${_modem_lib} quelvo_fake_modem Qt6::SerialPort
  TIMEOUT 240)
