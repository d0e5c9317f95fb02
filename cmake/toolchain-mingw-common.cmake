# The part of the MinGW-w64 cross toolchains that the i686 and x86-64 files
# share. The including file sets ORV_MINGW_HOST (the target triple) and
# ORV_DEPS_PREFIX (the prefix of the cross-built third-party libraries that
# scripts/deps.sh makes) before including it.
set(CMAKE_SYSTEM_NAME Windows)

# The plain names are the win32-threads compilers; name the posix ones.
set(CMAKE_C_COMPILER ${ORV_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${ORV_MINGW_HOST}-windres)
set(CMAKE_AR ${ORV_MINGW_HOST}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORV_MINGW_HOST}-gcc-ranlib-posix CACHE FILEPATH "")

set(ORV_DEPS_PREFIX "${ORV_DEPS_PREFIX}" CACHE PATH "Cross-built third-party libraries (scripts/deps.sh)")
# Passed on to try_compile projects.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORV_DEPS_PREFIX)

# The deps prefix comes first: /usr/${ORV_MINGW_HOST} also has a zlib import
# library for a DLL, which must not be picked.
set(CMAKE_FIND_ROOT_PATH ${ORV_DEPS_PREFIX} /usr/${ORV_MINGW_HOST})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
