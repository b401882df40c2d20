# The 64-bit half of the Windows build (the .aux2 and its test host), built by
# the 32-bit build as a project of its own in x64/, since one CMake project
# has one compiler. It is built every time, which costs nothing when nothing
# changed.
include(ExternalProject)
set(x64_dir ${CMAKE_BINARY_DIR}/x64)
set(AUX2_FILE ${x64_dir}/aviutl2/${PLUGIN_NAME}.aux2)
set(AUX2_HOST ${x64_dir}/tests/wine/aviutl2_host.exe)
ExternalProject_Add(x64
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${x64_dir}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-x86_64.cmake
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DBUILD_TESTING=${BUILD_TESTING}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${AUX2_FILE} ${AUX2_HOST}
  USES_TERMINAL_BUILD ON
)
