quelvo_add_test(comms_codec_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codec_test.cpp ${CMAKE_CURRENT_LIST_DIR}/frame_check_test.cpp
  LIBS quelvo_codec
  TIMEOUT 60)
