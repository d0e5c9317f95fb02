# Cross toolchain of the x86-64 check build (preset win64check): 64-bit
# MinGW-w64 with posix threads, static runtime, third-party libraries from the
# x86-64 prefix that scripts/deps.sh builds, and tests run under 64-bit Wine.
#
# The engine is a 32-bit program; this build exists so that the Win32 code
# paths that do not depend on 32-bit addresses run on real Windows APIs on
# machines that cannot run 32-bit code. Only the folders and tests declared
# portable join it (ORV_WIN64_CHECK, see the top-level CMakeLists.txt and
# orv_add_gtest's WIN64_CHECK).
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(ORV_WIN64_CHECK ON)

set(ORV_MINGW_HOST x86_64-w64-mingw32)
if(NOT ORV_DEPS_PREFIX)
  if(DEFINED ENV{ORV_DEPS_PREFIX64})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_PREFIX64}")
  elseif(DEFINED ENV{ORV_DEPS_CACHE})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_CACHE}/win64-x86_64")
  else()
    set(ORV_DEPS_PREFIX "$ENV{HOME}/.cache/orvane-deps/win64-x86_64")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# ctest runs every test program through 64-bit Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh --win64)
