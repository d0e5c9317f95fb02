// windowctl.exe: does to a program's top-level window what the desktop does
// when a player minimises it and brings it back (a taskbar click).
//
//   windowctl minimize-restore TITLE [MILLISECONDS]
//
// Finds the top-level window whose title is TITLE (exactly), minimises it,
// waits MILLISECONDS (default 1000), restores it and waits as long again, so
// that the program has time to repaint. Prints, one per line,
//   minimized <IsIconic after minimising: 0 or 1>
//   restored <IsIconic after restoring: 0 or 1>
// Exit code: 0 when the window was minimised and then restored; 1 no such
// window; 2 bad arguments; 3 the window did not change state.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || strcmp(argv[1], "minimize-restore") != 0) {
        fprintf(stderr, "usage: windowctl minimize-restore TITLE [MILLISECONDS]\n");
        return 2;
    }
    const DWORD wait = argc == 4 ? static_cast<DWORD>(atoi(argv[3])) : 1000;
    HWND hwnd = FindWindowA(nullptr, argv[2]);
    if (hwnd == nullptr) {
        fprintf(stderr, "windowctl: no window titled \"%s\"\n", argv[2]);
        return 1;
    }
    ShowWindow(hwnd, SW_MINIMIZE);
    Sleep(wait);
    const bool minimized = IsIconic(hwnd) != FALSE;
    ShowWindow(hwnd, SW_RESTORE);
    Sleep(wait);
    const bool restored = IsIconic(hwnd) == FALSE;
    printf("minimized %d\nrestored %d\n", minimized ? 1 : 0, restored ? 1 : 0);
    return minimized && restored ? 0 : 3;
}
