# orv_ship_stripped(TARGET): the file of TARGET that players get (Orvane.exe,
# the plug-in DLLs shipped beside it) is stripped after every link, and its
# symbols and debug information are kept beside it in TARGET_FILE.debug. The
# stripped file names the .debug file (a debug link), so a debugger that
# finds both still shows functions and lines for a crash in a shipped game.
# The target also joins "kit", the targets "make run" builds. Only the
# Windows build ships files; elsewhere nothing is stripped.
function(orv_ship_stripped target)
  add_dependencies(kit ${target})
  if(NOT ORV_WIN32)
    return()
  endif()
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "orv_ship_stripped: objcopy and strip of the cross toolchain were not found")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Stripping ${target} (its symbols go to a .debug file beside it)"
    VERBATIM)
endfunction()
