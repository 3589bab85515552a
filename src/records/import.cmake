# Import of equipment records from another database file.
target_sources(quelvo_records PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/import.cpp
  ${CMAKE_CURRENT_LIST_DIR}/import.h
)
