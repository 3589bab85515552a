# GSM modem: AT exchange, connect and hang-up sequences, and the modem dialog.
target_sources(quelvo_comms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/modem.h
  ${CMAKE_CURRENT_LIST_DIR}/modem.cpp
  ${CMAKE_CURRENT_LIST_DIR}/frm_gsm.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_gsm.cpp
)
