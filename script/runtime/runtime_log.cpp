/*
 * Forwards printf-style runtime messages to the debug log as a va_list.
 */
#include "script/runtime/runtime_log.h"

#include <stdarg.h>

#include "app/debug_log.h"

void RuntimeLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DebugLog().VPrintf(format, args);
    va_end(args);
}
