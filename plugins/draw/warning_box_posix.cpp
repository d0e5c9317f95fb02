/*
 * Prints the warning to standard error and ignores the owner window.
 */
#include <stdio.h>

#include "warning_box.h"

namespace draw {

void ShowWarningBox(OrvHwnd, const char* text) { fprintf(stderr, "%s: %s\n", kWarningCaption, text); }

}  // namespace draw
