# Cross toolchain of the Windows build: 32-bit MinGW-w64 with posix threads,
# static runtime, third-party libraries from the prefix that scripts/deps.sh
# builds, and tests run under 32-bit Wine (cmake/wine-run.sh).
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ORV_MINGW_HOST i686-w64-mingw32)
if(NOT ORV_DEPS_PREFIX)
  if(DEFINED ENV{ORV_DEPS_PREFIX})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_PREFIX}")
  elseif(DEFINED ENV{ORV_DEPS_CACHE})
    set(ORV_DEPS_PREFIX "$ENV{ORV_DEPS_CACHE}/win32-i686")
  else()
    set(ORV_DEPS_PREFIX "$ENV{HOME}/.cache/orvane-deps/win32-i686")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-common.cmake)

# Every PC that runs Windows games today has SSE2. Floating point in SSE
# registers instead of the x87 stack is faster on real hardware and far
# faster under emulation.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# ctest runs every Windows test program through 32-bit Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
