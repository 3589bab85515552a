# Helpers shared with the relay tool: no program state, no windows of quelvo.
add_library(quelvo_helpers STATIC
  ${CMAKE_CURRENT_LIST_DIR}/helpers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_filter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/numbers.cpp
)
target_include_directories(quelvo_helpers PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(quelvo_helpers PUBLIC quelvo_platform Qt6::Core Qt6::Widgets)
