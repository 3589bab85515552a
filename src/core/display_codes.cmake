target_sources(quelvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/display_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/display_codes.h
)
