// The entry point of Orvane.exe: one instance per executable path, one main
// application, then the exit hooks.
#include <windows.h>

#include <stdlib.h>

#include "app/mutex.h"
#include "app/program.h"
#include "app/win32/main_app.h"
#include "platform/os.h"

// An exception that nothing catches ends the game at once. The C++
// library's own handler for that case would print the exception's type,
// demangled, to standard error, which a program without a console does not
// have; it would also bring the whole demangler (about 50 kB) into the
// executable players download. This definition takes its place.
namespace __gnu_cxx {
void __verbose_terminate_handler() { abort(); }
}  // namespace __gnu_cxx

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    CProgram program(instance, previousInstance, commandLine, showCommand);
    int result = 1;
    {
        // The executable's full path names the guard, so copies of the game
        // in other folders run side by side; a second start of the same one
        // ends here without a window or a message.
        CMutex guard;
        if (guard.Create(os::ModuleFileName().c_str()) == 0 && !guard.AlreadyExisted()) {
            CMainApp app;
            app.Run();
            result = 0;
        }
        guard.Close();
    }
    CProgram::RunExitHooks();
    return result;
}
