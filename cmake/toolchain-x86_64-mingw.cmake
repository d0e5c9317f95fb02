# Cross toolchain of the x86-64 check build (preset win64check): 64-bit
# MinGW-w64 with posix threads, static runtime, third-party libraries from the
# x86-64 prefix that scripts/deps.sh builds, and tests run under 64-bit Wine.
#
# The engine is a 32-bit program; this build exists so that the Win32 code
# paths that do not depend on 32-bit addresses run on real Windows APIs on
# machines that cannot run 32-bit code. Only the folders and tests declared
# portable join it (ORV_WIN64_CHECK, see the top-level CMakeLists.txt and
# orv_add_gtest's WIN64_CHECK).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ORV_WIN64_CHECK ON)

set(ORV_MINGW_HOST x86_64-w64-mingw32)
# The plain names are the win32-threads compilers; name the posix ones.
set(CMAKE_C_COMPILER ${ORV_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_HOST}-windres)
set(CMAKE_AR ${ORV_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORV_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT ORV_DEPS_PREFIX)
  if(DEFINED ENV{ORV_DEPS_PREFIX64})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_PREFIX64}")
  elseif(DEFINED ENV{ORV_DEPS_CACHE})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_CACHE}/win64-x86_64")
  else()
    set(ORV_DEPS_PREFIX "$ENV{HOME}/.cache/orvane-deps/win64-x86_64")
  endif()
endif()
set(ORV_DEPS_PREFIX "${ORV_DEPS_PREFIX}" CACHE PATH "Cross-built third-party libraries (scripts/deps.sh)")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORV_DEPS_PREFIX)

# The deps prefix comes first: /usr/${ORV_MINGW_HOST} also has a zlib import
# library for a DLL, which must not be picked.
set(CMAKE_FIND_ROOT_PATH ${ORV_DEPS_PREFIX} /usr/${ORV_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# ctest runs every test program through 64-bit Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --win64)
