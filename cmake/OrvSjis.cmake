# Japanese texts are written in UTF-8 in the sources and must reach files and
# message boxes as Shift-JIS bytes. Each subsystem keeps its texts in a
# translation unit of its own, compiled with the execution character set CP932.
function(orv_sjis_sources)
  set_source_files_properties(${ARGN} PROPERTIES COMPILE_OPTIONS "-fexec-charset=CP932")
endfunction()
