# Request sender: RTU exchange over serial or TCP, gateway exchange in Modbus TCP.
target_sources(quelvo_comms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/enviador.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enviador.h
)
