// Built into the variant of the plug-in that cannot be loaded at all: the
// loader calls DllMain on attach and a FALSE answer makes LoadLibrary fail,
// as it does for a DLL whose own start-up fails on a player's machine.
#include <stdio.h>
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    FILE* log = fopen("probe_log.txt", "a");
    if (log != nullptr) {
        fprintf(log, "refuse-load %s\n", E2E_DLL_NAME);
        fclose(log);
    }
    return FALSE;
}
