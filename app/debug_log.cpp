#include "app/debug_log.h"

#include <stdio.h>

#include "app/app_messages.h"
#include "platform/os.h"

COutputFileStream::COutputFileStream(const char* name) : m_name(name) {}

COutputFileStream::~COutputFileStream() {}

void COutputFileStream::Printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    VPrintf(format, args);
    va_end(args);
}

void COutputFileStream::VPrintf(const char* format, va_list args) {
    FILE* file = fopen(m_name.c_str(), "a+");
    if (file == nullptr) {
        os::DebugOutput(app_messages::kLogOpenFailed);
        return;
    }
    // A message longer than the buffer is cut at its end.
    char message[kMessageBufferSize];
    if (vsnprintf(message, sizeof message, format, args) < 0) message[0] = '\0';
    fprintf(file, "%s\n", message);
    fclose(file);
}

void COutputFileStream::WriteLine(const char* text) {
    FILE* file = fopen(m_name.c_str(), "a+");
    if (file == nullptr) {
        os::DebugOutput(app_messages::kLogOpenFailed);
        return;
    }
    fprintf(file, "%s\n", text);
    fclose(file);
}

COutputFileStream& DebugLog() {
    // Built on first use (at the latest during static initialisation, below)
    // and kept to process exit, so that any static constructor or destructor
    // may log.
    static COutputFileStream* log = new COutputFileStream("debug.txt");
    return *log;
}

namespace {
// Creates the log during static initialisation.
[[maybe_unused]] COutputFileStream& g_debugLogAtStart = DebugLog();
}  // namespace
