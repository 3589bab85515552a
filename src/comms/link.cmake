# Link layer (serial port, TCP socket, receive buffer, answer timer) and the rest
# of the communications subsystem; the other parts add their sources here.
add_library(quelvo_comms STATIC
  ${CMAKE_CURRENT_LIST_DIR}/enlace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/enlace.h
)
target_include_directories(quelvo_comms PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quelvo_comms PUBLIC quelvo_codec quelvo_core Qt6::SerialPort Qt6::Network Qt6::Widgets)
