/*
 * Formats codec messages in a fixed stack buffer, where vsnprintf cuts and terminates overlong
 * text, and sends them to the debug log behind the class name.
 */
#include "graphics/codec_log.h"

#include <stdarg.h>
#include <stdio.h>

#include "app/debug_log.h"
#include "graphics/graphics_messages.h"

void LogCodecMessage(const char* message) {
    DebugLog().Printf("%s : %s", graphics_messages::kCodecClassName, message);
}

void LogCodecMessagef(const char* format, ...) {
    char message[COutputFileStream::kMessageBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof message, format, args);
    va_end(args);
    LogCodecMessage(message);
}
