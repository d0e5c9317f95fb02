// The "WARNING" message box of the script runtime. Every run-time warning
// (stack faults, division by zero, unbalanced host calls, argument-count
// mistakes of native functions) goes through ShowWarning, whose sink tests
// and command-line tools replace to capture the texts instead of blocking.
#pragma once

// Caption of every runtime warning box.
extern const char kWarningCaption[];  // "WARNING"

typedef void (*WarningSink)(const char* caption, const char* text);

// Shows text (Shift-JIS bytes) with the caption "WARNING" through the sink.
void ShowWarning(const char* text);

// Replaces the sink; nullptr restores the default (the OS message box).
// Returns the previous sink (nullptr when it was the default).
WarningSink SetWarningSink(WarningSink sink);
