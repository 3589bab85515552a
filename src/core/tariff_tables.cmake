target_sources(quelvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tariff_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tariff_tables.h
)
