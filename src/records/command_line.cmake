# Command-line mode: the line reader, its dialog and the acting pass.
set(_periph_command_line_sources
  ${CMAKE_CURRENT_LIST_DIR}/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command_line.h
)
if(TARGET quelvo_records)
  target_sources(quelvo_records PRIVATE ${_periph_command_line_sources})
else()
  # Until the records library exists the command-line mode builds on its own.
  add_library(quelvo_records_periph STATIC ${_periph_command_line_sources})
  target_include_directories(quelvo_records_periph PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quelvo_records_periph PUBLIC quelvo_core Qt6::Widgets)
endif()
