# Program settings dialog.
target_sources(quelvo_comms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro.h
  ${CMAKE_CURRENT_LIST_DIR}/frm_config_pro.cpp
)
