# windows_plugin(TARGET SUFFIX SOURCE...): an installable plug-in, one DLL
# named PLUGIN_NAME.SUFFIX that needs nothing but Windows' own DLLs, hence
# the static runtime (and, from the toolchain, no exceptions or RTTI). It
# carries the version resource Explorer's Details tab shows, with
# PLUGIN_VERSION in it (0.01 is 0.1.0.0), and no build time.
string(REGEX MATCH "^([0-9]+)\\.([0-9]+)$" version_match ${PLUGIN_VERSION})
if(NOT version_match)
  message(FATAL_ERROR "PLUGIN_VERSION ${PLUGIN_VERSION} is not <major>.<minor>")
endif()
set(version_numbers)
foreach(part ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  string(REGEX REPLACE "^0+([0-9])" "\\1" part ${part})
  string(APPEND version_numbers "${part},")
endforeach()
string(APPEND version_numbers "0,0")

function(windows_plugin target suffix)
  set(file_name ${PLUGIN_NAME}.${suffix})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/platform/version.rc.in ${rc} @ONLY)
  add_library(${target} MODULE ${ARGN} ${rc})
  target_compile_options(${target} PRIVATE ${project_warnings})
  target_compile_definitions(${target} PRIVATE PLUGIN_VERSION="${PLUGIN_VERSION}")
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -s
    -Wl,--no-insert-timestamp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${PLUGIN_NAME} PREFIX "" SUFFIX .${suffix})
endfunction()
