# windows_plugin(TARGET SUFFIX BINDING SOURCE...): an installable plug-in, one
# DLL named PLUGIN_NAME.SUFFIX of the SOURCEs and the editor's BINDING library,
# that needs nothing but Windows' own DLLs, hence the static runtime. It
# carries the version resource Explorer's Details tab shows, with
# PLUGIN_VERSION in it (0.01 is 0.1.0.0), and no build time.
#
# The commands allocate, and a failed allocation must reach their catch
# rather than end the editor: the plug-in and its binding are built with
# exceptions, which the toolchain otherwise turns off (and without RTTI).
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

function(windows_plugin target suffix binding)
  set(file_name ${PLUGIN_NAME}.${suffix})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/platform/version.rc.in ${rc} @ONLY)
  add_library(${target} MODULE ${ARGN} ${PROJECT_SOURCE_DIR}/platform/terminate_win32.cpp ${rc})
  target_compile_options(${binding} PRIVATE -fexceptions)
  target_compile_options(${target} PRIVATE ${project_warnings} -fexceptions)
  target_link_libraries(${target} PRIVATE ${binding})
  target_compile_definitions(${target} PRIVATE PLUGIN_VERSION="${PLUGIN_VERSION}")
  target_link_options(${target} PRIVATE -static -static-libgcc -static-libstdc++ -s
    -Wl,--no-insert-timestamp)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${PLUGIN_NAME} PREFIX "" SUFFIX .${suffix})
endfunction()
