// Lines the script runtime writes to the debug log "debug.txt".
#pragma once

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void RuntimeLog(const char* format, ...);
