# GoogleTest is built from Debian's sources for each target.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# orv_add_gtest(NAME SOURCES src... [LIBS lib...] [HOST_ONLY] [WIN32_ONLY])
# One ctest test per executable; the working directory is a scratch folder of
# the test's own under the build tree.
function(orv_add_gtest name)
  cmake_parse_arguments(T "HOST_ONLY;WIN32_ONLY;DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  if(T_HOST_ONLY AND ORV_WIN32)
    return()
  endif()
  if(T_WIN32_ONLY AND NOT ORV_WIN32)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${work})
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${work})
endfunction()
