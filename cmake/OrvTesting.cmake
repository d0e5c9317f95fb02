# GoogleTest is built from Debian's sources for each target.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Windows test programs run under Wine through the toolchain's emulator
# (cmake/wine-run.sh); host test programs, 32-bit Linux programs, through
# cmake/i386-run.sh, which runs them natively where the machine can and
# through qemu-i386 elsewhere.
if(CMAKE_CROSSCOMPILING_EMULATOR)
  set(ORV_WINE_RUN ${CMAKE_CROSSCOMPILING_EMULATOR})
else()
  set(ORV_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
endif()
set(ORV_I386_RUN ${CMAKE_CURRENT_LIST_DIR}/i386-run.sh)
set(ORV_XVFB ${CMAKE_CURRENT_LIST_DIR}/xvfb.sh)

# LeakSanitizer cannot stop the world under qemu's user-mode emulation (it
# hangs), so where the host tests are emulated leak checking is off.
set(ORV_HOST_EMULATED OFF)
if(NOT ORV_WIN32)
  execute_process(COMMAND ${ORV_I386_RUN} --mode OUTPUT_VARIABLE _orv_mode
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _orv_rc)
  if(NOT _orv_rc EQUAL 0)
    message(FATAL_ERROR "cmake/i386-run.sh --mode failed: run scripts/deps.sh first")
  endif()
  if(_orv_mode MATCHES "^qemu")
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
    FIXTURES_SETUP orv_wine ENVIRONMENT "WINEPREFIX=${prefix}" TIMEOUT 600)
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

# orv_audio_sink(WORK_DIR OUT_VAR): an ALSA configuration in WORK_DIR whose
# default device writes everything played, as raw samples, to
# WORK_DIR/audio-out.raw. OUT_VAR receives the environment that selects it
# (ALSA_CONFIG_PATH) and names the file (ORV_AUDIO_OUT).
function(orv_audio_sink work out_var)
  set(out ${work}/audio-out.raw)
  file(WRITE ${work}/asound.conf
    "# Written by orv_audio_sink: the default device plays into a file.\n"
    "pcm.!default {\n"
    "  type file\n"
    "  slave.pcm { type null }\n"
    "  file \"${out}\"\n"
    "  format \"raw\"\n"
    "}\n")
  set(${out_var} "ALSA_CONFIG_PATH=${work}/asound.conf" "ORV_AUDIO_OUT=${out}" PARENT_SCOPE)
endfunction()

# orv_add_program_test(NAME TARGET target [DISPLAY] [AUDIO] [ARGS arg...]
#                      [ENV VAR=value...] [WORKING_DIRECTORY dir]
#                      [TIMEOUT seconds] [LABELS label...])
#
# A ctest test that runs a program of the build the way every test of this
# preset runs: Windows programs under Wine (cmake/wine-run.sh, with the
# build's prefix and the X display), host programs through cmake/i386-run.sh.
# The working directory defaults to build/<preset>/testwork/NAME.
#   DISPLAY  the test opens windows it looks at: it gets the private X server
#            and such tests run one at a time. Other host tests run without
#            DISPLAY; every Windows test sees the X display (below).
#   AUDIO    ALSA's default device becomes a file: everything played goes, as
#            raw samples, to $ORV_AUDIO_OUT (testwork/NAME/audio-out.raw).
#   ENV      extra environment; ARGS extra command-line arguments.
function(orv_add_program_test name)
  cmake_parse_arguments(T "DISPLAY;AUDIO" "TARGET;WORKING_DIRECTORY;TIMEOUT"
    "ARGS;ENV;LABELS" ${ARGN})
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "orv_add_program_test(${name}): unknown arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  set(work ${CMAKE_BINARY_DIR}/testwork/${name})
  if(T_WORKING_DIRECTORY)
    set(work ${T_WORKING_DIRECTORY})
  endif()
  file(MAKE_DIRECTORY ${work})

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
    # The target name makes ctest put the toolchain's emulator in front.
    add_test(NAME ${name} COMMAND ${T_TARGET} ${T_ARGS} WORKING_DIRECTORY ${work})
  else()
    if(ORV_HOST_EMULATED)
      list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    endif()
    set(launcher ${ORV_I386_RUN})
    if(T_DISPLAY)
      list(APPEND launcher ${ORV_XVFB} exec ${CMAKE_BINARY_DIR}/xvfb)
    endif()
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${T_TARGET}> ${T_ARGS}
             WORKING_DIRECTORY ${work})
  endif()

  if(T_AUDIO)
    orv_audio_sink(${work} audio_env)
    list(APPEND env ${audio_env})
  endif()

  if(env)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
  endif()
  if(T_DISPLAY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK orv_display)
  elseif(NOT ORV_WIN32)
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

# orv_add_gtest(NAME SOURCES src... [LIBS lib...] [HOST_ONLY] [WIN32_ONLY]
#               [DISPLAY] [AUDIO] [ARGS arg...] [ENV VAR=value...]
#               [FILES file...] [TIMEOUT seconds] [LABELS label...])
#
# One GoogleTest executable and its ctest test (orv_add_program_test). The
# working directory is a scratch folder of the test's own,
# build/<preset>/testwork/NAME; FILES are copied into it after each build.
function(orv_add_gtest name)
  cmake_parse_arguments(T "HOST_ONLY;WIN32_ONLY;DISPLAY;AUDIO" "TIMEOUT"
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

  set(flags)
  foreach(flag DISPLAY AUDIO)
    if(T_${flag})
      list(APPEND flags ${flag})
    endif()
  endforeach()
  set(extra)
  if(T_TIMEOUT)
    list(APPEND extra TIMEOUT ${T_TIMEOUT})
  endif()
  orv_add_program_test(${name} TARGET ${name} ${flags} ${extra}
    ARGS ${T_ARGS} ENV ${T_ENV} LABELS ${T_LABELS})
endfunction()
