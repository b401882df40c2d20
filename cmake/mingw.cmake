# What both Windows toolchains share, with Debian's mingw-w64 cross compiler
# for mingw_triplet from the package mingw_package.
set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_CXX_COMPILER ${mingw_triplet}-g++)
if(NOT CMAKE_CXX_COMPILER)
  message(FATAL_ERROR "${mingw_triplet}-g++ not found; install ${mingw_package}")
endif()
find_program(CMAKE_RC_COMPILER ${mingw_triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti")
