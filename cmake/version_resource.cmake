# plugin_version_resource(TARGET FILE_NAME): gives TARGET the version resource
# Explorer's Details tab shows, with PLUGIN_VERSION in it (0.01 is 0.1.0.0)
# and FILE_NAME as its original file name.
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

function(plugin_version_resource target file_name)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/platform/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
