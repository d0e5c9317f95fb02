# What the fuzz projects (fuzz/native, fuzz/script) share: clang with
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer on every source,
# the engine's sources that every harness needs (the POSIX platform layer, the
# application core, file streams and archives, the scratch files), and the
# way a harness is declared.
#
# Set before including:
#   ORV_FUZZ_ARCH_FLAGS  flags that pick the target (-m32 for fuzz/script,
#                        empty for the native x86-64 build)
# Defines:
#   ORV_ROOT, ORV_FUZZ_BASE_SOURCES (absolute paths), orv_fuzz_harness().
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
get_filename_component(ORV_ROOT "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)

if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "${PROJECT_NAME} needs clang (CXX=clang++)")
endif()

set(ORV_SANITIZE ${ORV_FUZZ_ARCH_FLAGS} -fsanitize=address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_compile_options(-g -O1 ${ORV_SANITIZE} -fsanitize=fuzzer-no-link -Wall -Wno-unused-parameter)
add_link_options(${ORV_SANITIZE})
include_directories("${ORV_ROOT}" "${ORV_ROOT}/include")

# Texts of the *_messages.cpp files stay UTF-8 here: clang has no CP932
# execution character set, and no harness compares message bytes.
set(ORV_FUZZ_BASE_SOURCES
  platform/posix/file_posix.cpp
  platform/posix/sync_posix.cpp
  platform/posix/time_posix.cpp
  platform/posix/library_posix.cpp
  platform/posix/process_posix.cpp
  platform/posix/thread_posix.cpp
  platform/posix/com_posix.cpp
  platform/posix/text_posix.cpp
  platform/module_directory.cpp
  app/critical_section.cpp
  app/mutex.cpp
  app/program.cpp
  app/thread_registry.cpp
  app/app_registry.cpp
  app/debug_log.cpp
  app/app_messages.cpp
  app/time_source.cpp
  app/com_use.cpp
  files/CFile.cpp
  files/device_names.cpp
  files/archive_search.cpp
  files/pak_reader.cpp
  fuzz/harness/fuzz_scratch.cpp)
list(TRANSFORM ORV_FUZZ_BASE_SOURCES PREPEND "${ORV_ROOT}/")

# orv_fuzz_harness(NAME SOURCE LIBS lib... [DEFINES definition...])
# A libFuzzer program from fuzz/harness/SOURCE.
function(orv_fuzz_harness name source)
  cmake_parse_arguments(H "" "" "LIBS;DEFINES" ${ARGN})
  add_executable(${name} "${ORV_ROOT}/fuzz/harness/${source}")
  target_compile_definitions(${name} PRIVATE ${H_DEFINES})
  target_link_libraries(${name} PRIVATE ${H_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
