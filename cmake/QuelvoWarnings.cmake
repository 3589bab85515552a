# quelvo_warnings: the warning flags every target of the tree compiles with (gcc and clang).
# With QUELVO_WERROR=ON (CI: .ci/run) a warning fails the build.
option(QUELVO_WERROR "Treat compiler warnings as errors" OFF)

add_library(quelvo_warnings INTERFACE)
target_compile_options(quelvo_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUELVO_WERROR)
  target_compile_options(quelvo_warnings INTERFACE -Werror)
endif()

# quelvo_compiled_targets(<out> <folder>...): every library and executable
# defined in the folders and the folders below them.
function(quelvo_compiled_targets out)
  set(found)
  foreach(dir IN LISTS ARGN)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        list(APPEND found ${target})
      endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    if(subdirs)
      quelvo_compiled_targets(below ${subdirs})
      list(APPEND found ${below})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# quelvo_link_warnings(<folder>...): links quelvo_warnings into every library and
# executable defined in the folders and the folders below them, so a target added
# later gets the flags without a line of its own.
function(quelvo_link_warnings)
  quelvo_compiled_targets(targets ${ARGN})
  foreach(target IN LISTS targets)
    target_link_libraries(${target} PRIVATE quelvo_warnings)
  endforeach()
endfunction()
