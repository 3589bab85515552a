# Equipment database: tables equipos, modelosequipos, VELOPAR and the lists loaded from them.
target_sources(quelvo_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/database.h
  ${CMAKE_CURRENT_LIST_DIR}/database.cpp
)
