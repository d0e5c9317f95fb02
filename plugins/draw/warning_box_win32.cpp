/*
 * Shows the warning in a message box, blocking until it is dismissed.
 */
#include <windows.h>

#include "warning_box.h"

namespace draw {

void ShowWarningBox(OrvHwnd owner, const char* text) {
    MessageBoxA(static_cast<HWND>(owner), text, kWarningCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace draw
