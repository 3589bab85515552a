# Trace window of the meter link.
target_sources(quelvo_comms PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/analizador.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analizador.h
)
