# Command-line mode: the line reader, its dialog and the acting pass.
target_sources(quelvo_records PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.h
)
