# Stores of the energies and load curves read from a meter.
target_sources(quelvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/stores.cpp
)
