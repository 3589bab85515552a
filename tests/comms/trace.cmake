quelvo_add_test(comms_trace_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/trace_test.cpp
  LIBS quelvo_comms
  TIMEOUT 60)
