// The engine's watch over scripts that do not reach "suspend" (a frame) or
// do not return (a host call such as "Initialize"): after a few seconds a
// box names the place where the script runs and asks whether to end the
// game. Only a program with its side file of debug information is watched;
// without it every run is exactly the plain one.
#include <stdio.h>

#include "app/win32/engine.h"
#include "platform/os.h"

namespace {

const char kStuckHead[] = "The script has been running for %u seconds without reaching suspend or returning; "
                          "the window cannot respond meanwhile.\n\nIt is running at:\n";
const char kStuckQuestion[] = "\n\nEnd the game?\nYes: end it now (Uninitialize is not called).\n"
                              "No: let the script run for another few seconds.";

}  // namespace

void CEngine::StartWatchdog() {
    m_watchdog.reset();
    if (!m_scriptEngine.HasDebugInfo()) return;
    m_watchdog.reset(new CRunWatchdog(m_scriptEngine.Machine(), RunWatchdogHooks{&WatchdogClock, &AskToEndStuckScript, this}));
}

uint32_t CEngine::WatchdogClock(void*) { return os::MultimediaTime(); }

bool CEngine::AskToEndStuckScript(void* context, uint32_t seconds, const std::string& place) {
    CEngine* engine = static_cast<CEngine*>(context);
    char head[sizeof kStuckHead + 16];
    snprintf(head, sizeof head, kStuckHead, static_cast<unsigned>(seconds));
    const std::string text = head + (place.empty() ? std::string("(unknown)") : place) + kStuckQuestion;
    const int answer =
        engine->m_messageBox(engine->GetHwnd(), text.c_str(), "WARNING", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (answer != IDYES) return false;
    // The frame loop ends after the stopped run; a window close goes the
    // same way.
    engine->m_app.Quit();
    return true;
}
