/*
 * Passes a runtime warning to the caller's sink under one fixed caption, falling back to the OS
 * message box when the sink has no function.
 */
#include "script/runtime/warning.h"

#include "platform/os.h"

const char kWarningCaption[] = "WARNING";

namespace {

void ShowMessageBoxSink(void*, const char* caption, const char* text) { os::ShowMessageBox(caption, text); }

}  // namespace

WarningSink DefaultWarningSink() { return WarningSink{&ShowMessageBoxSink, nullptr}; }

void ShowWarning(const WarningSink& sink, const char* text) {
    if (sink.show == nullptr) {
        ShowMessageBoxSink(nullptr, kWarningCaption, text);
        return;
    }
    sink.show(sink.context, kWarningCaption, text);
}
