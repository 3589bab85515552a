# Pure framing, codecs and CRC of the Modbus link; no program state, Qt Core only.
# Linked by the main program and the relay tool.
add_library(quelvo_codec STATIC
  ${CMAKE_CURRENT_LIST_DIR}/crc16.cpp
  ${CMAKE_CURRENT_LIST_DIR}/modbus_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rtu_frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tcp_frame.cpp
)
target_include_directories(quelvo_codec PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quelvo_codec PUBLIC Qt6::Core)
