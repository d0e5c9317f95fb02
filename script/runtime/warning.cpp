#include "script/runtime/warning.h"

#include "platform/os.h"

const char kWarningCaption[] = "WARNING";

namespace {

void DefaultSink(const char* caption, const char* text) { os::ShowMessageBox(caption, text); }

WarningSink g_sink = nullptr;

}  // namespace

void ShowWarning(const char* text) {
    WarningSink sink = g_sink ? g_sink : DefaultSink;
    sink(kWarningCaption, text);
}

WarningSink SetWarningSink(WarningSink sink) {
    WarningSink previous = g_sink;
    g_sink = sink;
    return previous;
}
