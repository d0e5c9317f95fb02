# cmake -DOBJDUMP=<objdump> -DDLL=<file.dll> -P check_exports.cmake
# Fails when the DLL does not export RegisterScriptNamespace under that exact
# name, or exports one of the engine's entry points misspelt in case or
# decorated: "_Name" or "Name@4" (a __stdcall function), or a C++-mangled
# name (extern "C" missing). The engine looks the exports up by their plain
# names and would refuse the DLL, or silently skip SetPlugInManager and
# UninitializeScript.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${DLL} failed")
endif()

# The export names are the lines "[ n] Name" after "[Ordinal/Name Pointer] Table",
# up to the first empty line.
set(table "")
string(FIND "${dump}" "[Ordinal/Name Pointer] Table" start)
if(start GREATER -1)
  string(SUBSTRING "${dump}" ${start} -1 table)
  string(FIND "${table}" "\n\n" end)
  if(end GREATER -1)
    string(SUBSTRING "${table}" 0 ${end} table)
  endif()
endif()
string(REGEX MATCHALL "\\[ *[0-9]+\\] [^\n]+" rows "${table}")
set(names)
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\[ *[0-9]+\\] " "" name "${row}")
  list(APPEND names "${name}")
endforeach()

set(entry_points RegisterScriptNamespace SetPlugInManager UninitializeScript)
foreach(name IN LISTS names)
  # "SetPluginManager" is not "SetPlugInManager": the engine would skip it.
  string(TOLOWER "${name}" lower)
  foreach(entry IN LISTS entry_points)
    string(TOLOWER "${entry}" lower_entry)
    if(lower STREQUAL lower_entry AND NOT name STREQUAL entry)
      message(FATAL_ERROR "${DLL} exports ${name}: the engine looks for ${entry}")
    endif()
  endforeach()
  if(name MATCHES "(RegisterScriptNamespace|SetPlugInManager|UninitializeScript)" AND
     NOT name MATCHES "^(RegisterScriptNamespace|SetPlugInManager|UninitializeScript)$")
    message(FATAL_ERROR "${DLL} exports the decorated name ${name}: "
      "declare it ORV_PLUGIN_EXPORT ... ORV_CDECL (extern \"C\", cdecl)")
  endif()
endforeach()
if(NOT "RegisterScriptNamespace" IN_LIST names)
  message(FATAL_ERROR "${DLL} does not export RegisterScriptNamespace (exports: ${names})")
endif()
