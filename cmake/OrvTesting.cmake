# GoogleTest is built from Debian's sources for each target.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# The Windows runner with its arguments (64-bit Wine in the check build).
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(ORV_WINE_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(ORV_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
set(ORV_XVFB ${CMAKE_CURRENT_LIST_DIR}/xvfb.sh)
# Exit code of a test that could not run on this machine (reported as skipped).
set(ORV_SKIP_RETURN_CODE 77)

# The host build's 32-bit tests run through qemu-i386 on kernels without ia32
# emulation; LeakSanitizer cannot stop the world under it, so leak checking is
# left to machines that run them natively.
set(ORV_HOST_EMULATED OFF)
if(NOT ORV_WIN32 AND EXISTS /proc/sys/fs/binfmt_misc/qemu-i386)
  file(STRINGS /proc/sys/fs/binfmt_misc/qemu-i386 _orv_binfmt LIMIT_COUNT 1)
  if(_orv_binfmt STREQUAL "enabled")
    set(ORV_HOST_EMULATED ON)
    message(STATUS "32-bit tests run through qemu-i386: leak checking off")
  endif()
endif()

# Fixtures shared by the tests of a build, created on first use:
#  orv_wine  (win32) the Wine prefix of the build is created and configured
#            before the first Windows test; its wineserver is stopped after
#            the last one so that ctest returns at once;
#  orv_xvfb  a private X server for the tests declared DISPLAY.
function(_orv_wine_fixture)
  get_property(done GLOBAL PROPERTY ORV_WINE_FIXTURE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORV_WINE_FIXTURE ON)
  set(prefix ${CMAKE_BINARY_DIR}/wineprefix)
  add_test(NAME orv_wine_prefix COMMAND ${ORV_WINE_RUN} --init)
  add_test(NAME orv_wine_shutdown COMMAND ${ORV_WINE_RUN} --shutdown)
  set_tests_properties(orv_wine_prefix PROPERTIES
    FIXTURES_SETUP orv_wine ENVIRONMENT "WINEPREFIX=${prefix}"
    SKIP_RETURN_CODE ${ORV_SKIP_RETURN_CODE} TIMEOUT 600)
  set_tests_properties(orv_wine_shutdown PROPERTIES
    FIXTURES_CLEANUP orv_wine ENVIRONMENT "WINEPREFIX=${prefix}")
endfunction()

function(_orv_xvfb_fixture)
  get_property(done GLOBAL PROPERTY ORV_XVFB_FIXTURE)
  if(done)
    return()
  endif()
  set_property(GLOBAL PROPERTY ORV_XVFB_FIXTURE ON)
  add_test(NAME orv_xvfb_start COMMAND ${ORV_XVFB} start ${CMAKE_BINARY_DIR}/xvfb)
  add_test(NAME orv_xvfb_stop COMMAND ${ORV_XVFB} stop ${CMAKE_BINARY_DIR}/xvfb)
  set_tests_properties(orv_xvfb_start PROPERTIES FIXTURES_SETUP orv_xvfb TIMEOUT 60)
  set_tests_properties(orv_xvfb_stop PROPERTIES FIXTURES_CLEANUP orv_xvfb)
endfunction()

# orv_add_gtest(NAME SOURCES src... [LIBS lib...] [HOST_ONLY] [WIN32_ONLY]
#               [WIN64_CHECK] [DISPLAY] [AUDIO] [ARGS arg...] [ENV VAR=value...]
#               [FILES file...] [TIMEOUT seconds] [LABELS label...])
#
# One ctest test per executable. The working directory is a scratch folder of
# the test's own, build/<preset>/testwork/NAME; FILES are copied into it after
# each build. Windows programs run under Wine (cmake/wine-run.sh).
#   DISPLAY  the test opens windows: it gets the private X server (DISPLAY),
#            and such tests run one at a time. Other tests run without DISPLAY.
#   AUDIO    ALSA's default device becomes a file: everything played goes, as
#            raw samples, to $ORV_AUDIO_OUT (testwork/NAME/audio-out.raw).
#   WIN64_CHECK  the test and what it links hold no 32-bit assumptions: it is
#            also built in the x86-64 check build (win64check), which builds
#            no other test.
#   ENV      extra environment; ARGS extra command-line arguments.
function(orv_add_gtest name)
  cmake_parse_arguments(T "HOST_ONLY;WIN32_ONLY;WIN64_CHECK;DISPLAY;AUDIO" "TIMEOUT"
    "SOURCES;LIBS;ARGS;ENV;FILES;LABELS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orv_add_gtest(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  if(T_HOST_ONLY AND ORV_WIN32)
    return()
  endif()
  if(T_WIN32_ONLY AND NOT ORV_WIN32)
    return()
  endif()
  if(ORV_WIN64_CHECK AND NOT T_WIN64_CHECK)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  file(MAKE_DIRECTORY ${work})
  foreach(f IN LISTS T_FILES)
    get_filename_component(abs ${f} ABSOLUTE)
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${abs} ${work}/
      VERBATIM)
  endforeach()

  set(env ${T_ENV})
  set(fixtures)
  if(T_DISPLAY)
    _orv_xvfb_fixture()
    list(APPEND fixtures orv_xvfb)
  endif()
  if(ORV_WIN32)
    _orv_wine_fixture()
    list(APPEND fixtures orv_wine)
    list(APPEND env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
    # Every Windows test gets the X display: the prefix's desktop process is
    # started by whichever program first needs it, with that program's
    # environment, and one started without a display leaves every later
    # window of the prefix without a driver (CreateWindowEx fails).
    if(NOT T_DISPLAY)
      _orv_xvfb_fixture()
      list(APPEND fixtures orv_xvfb)
    endif()
    list(APPEND env "ORV_DISPLAY_FILE=${CMAKE_BINARY_DIR}/xvfb/display")
    add_test(NAME ${name} COMMAND ${name} ${T_ARGS} WORKING_DIRECTORY ${work})
  else()
    if(ORV_HOST_EMULATED)
      list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    endif()
    if(T_DISPLAY)
      add_test(NAME ${name}
        COMMAND ${ORV_XVFB} exec ${CMAKE_BINARY_DIR}/xvfb $<TARGET_FILE:${name}> ${T_ARGS}
        WORKING_DIRECTORY ${work})
    else()
      add_test(NAME ${name} COMMAND ${name} ${T_ARGS} WORKING_DIRECTORY ${work})
    endif()
  endif()

  if(T_AUDIO)
    set(out ${work}/audio-out.raw)
    file(WRITE ${work}/asound.conf
      "# Written by orv_add_gtest: the default device plays into a file.\n"
      "pcm.!default {\n"
      "  type file\n"
      "  slave.pcm { type null }\n"
      "  file \"${out}\"\n"
      "  format \"raw\"\n"
      "}\n")
    list(APPEND env "ALSA_CONFIG_PATH=${work}/asound.conf" "ORV_AUDIO_OUT=${out}")
  endif()

  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE ${ORV_SKIP_RETURN_CODE})
  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(T_DISPLAY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK orv_display)
  else()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  endif()
  if(fixtures)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
  endif()
  if(T_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
