# Modem dialogue against the scripted modem on a pseudo-terminal.
quelvo_add_test(modem_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_test.cpp
  LIBS quelvo_comms quelvo_fake_modem Qt6::SerialPort
  TIMEOUT 240)
# A whole data call over the program's link to the simulated meter.
quelvo_add_test(modem_call_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/modem_call_test.cpp
  LIBS quelvo_comms quelvo_fake_modem quelvo_sim_meter
  TIMEOUT 240)
