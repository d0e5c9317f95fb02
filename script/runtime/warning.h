// The "WARNING" message box of the script runtime. Every run-time warning
// (stack faults, division by zero, unbalanced host calls, argument-count
// mistakes of native functions) goes to the sink of the machine it happens
// on. Whoever builds the engine (or a machine) chooses the sink: the OS
// message box by default, a collector in tests, standard error in tools.
#pragma once

// Caption of every runtime warning box.
extern const char kWarningCaption[];  // "WARNING"

// Where warnings go: show(context, caption, text), caption and text being
// Shift-JIS bytes. A sink whose show is null is the default one.
struct WarningSink {
    void (*show)(void* context, const char* caption, const char* text);
    void* context;
};

// The OS message box (os::ShowMessageBox).
WarningSink DefaultWarningSink();

// Shows text (Shift-JIS bytes) with the caption "WARNING" through sink.
void ShowWarning(const WarningSink& sink, const char* text);
