# GSM modem: AT exchange, connect and hang-up sequences, and the modem dialog.
set(_modem_sources
  ${CMAKE_CURRENT_LIST_DIR}/modem.h
  ${CMAKE_CURRENT_LIST_DIR}/modem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_gsm.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_gsm.cpp
)
if(TARGET quelvo_comms)
  target_sources(quelvo_comms PRIVATE ${_modem_sources})
else()
  # Until the link layer exists the modem sequences build on their own.
  add_library(quelvo_modem STATIC ${_modem_sources})
  target_include_directories(quelvo_modem PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quelvo_modem PUBLIC quelvo_core quelvo_platform Qt6::Core Qt6::Widgets)
endif()
