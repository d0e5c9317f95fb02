// The plug-in DLL of the end-to-end tests: a game's script drives the real
// Orvane.exe through it, and the test harness reads what happened from
// "probe_log.txt" in the game folder (the engine makes that folder the
// current directory). Built against include/plugin/ alone.
//
// Every copy logs its own life cycle as lines "<event> <dll name>":
//   register, SetPlugInManager, UninitializeScript, release
// ("release" when the library is unloaded), so that two copies show the
// order in which the engine calls them.
//
// Functions of the namespace E2E_NAMESPACE ("Probe" for e2e_a.dll):
//   Log(text, n...)          appends "text n..." as one line; returns 0
//   Fill(x, y, w, h, color)  fills that rectangle of the back buffer and adds
//                            it to the dirty list; the result of FillRect,
//                            -1 without manager or pixels
//   FillHidden(x, y, w, h, color)
//                            the same without telling the dirty list
//   Pixel(x, y)              the back buffer's colour there (0xRRGGBB), -1
//                            outside it
//   BackBuffer(&w, &h)       writes the back buffer's size; 1 when it is the
//                            same object the manager handed out at start
//   Token(name)              1 when the file name exists in the current
//                            directory (it is deleted), else 0
//   WaitToken(name, ms)      waits up to ms for Token(name), dispatching
//                            the thread's window messages meanwhile (so
//                            whatever was invalidated gets painted); 1 or 0
//   Stamp()                  records the wall clock and the thread's CPU time
//   DumpStamps(name)         writes the records, "wall_us cpu_us" per line;
//                            returns their count
//   Abuse(kind)              misuses the manager the way a faulty plug-in
//                            might (see Abuse); returns 0
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "CPlugInManager.h"
#include "CScriptEngine.h"
#include "probe_os.h"

#ifndef E2E_DLL_NAME
#define E2E_DLL_NAME "e2e_a.dll"
#endif
#ifndef E2E_NAMESPACE
#define E2E_NAMESPACE "Probe"
#endif
#ifndef E2E_REGISTER_RESULT
#define E2E_REGISTER_RESULT 0
#endif

namespace {

const char kLogFile[] = "probe_log.txt";

CPlugInManager* g_manager = nullptr;
CImage* g_startBackBuffer = nullptr;

struct StampRecord {
    int64_t wall;
    int64_t cpu;
};
std::vector<StampRecord> g_stamps;

void AppendLine(const std::string& line) {
    FILE* log = fopen(kLogFile, "a");
    if (log == nullptr) return;
    fputs(line.c_str(), log);
    fputc('\n', log);
    fclose(log);
}

void LogEvent(const char* event) { AppendLine(std::string(event) + " " + E2E_DLL_NAME); }

// Global objects are destroyed when the library is unloaded (FreeLibrary).
struct ReleaseLogger {
    ~ReleaseLogger() { LogEvent("release"); }
} g_releaseLogger;

CImage* BackBuffer() { return g_manager != nullptr ? g_manager->GetBackBuffer() : nullptr; }

OrvRect ArgRect(CScriptMachine* vm) {
    const int x = vm->GetArgInt(0), y = vm->GetArgInt(1);
    OrvRect rect = {x, y, x + vm->GetArgInt(2), y + vm->GetArgInt(3)};
    return rect;
}

int FillArea(int argc, CScriptMachine* vm, bool markDirty) {
    if (argc != 5) return -2;
    CImage* back = BackBuffer();
    if (back == nullptr || back->GetBits() == nullptr) return -1;
    const OrvRect rect = ArgRect(vm);
    const int result = back->FillRect(static_cast<OrvColor>(vm->GetArgInt(4)), &rect);
    if (markDirty) g_manager->GetDirtyRectList()->AddRect(rect.left, rect.top, rect.right, rect.bottom);
    return result;
}

int ORV_CDECL Log(int argc, CScriptMachine* vm) {
    if (argc < 1) return -2;
    const char* text = vm->GetArgString(0);
    std::string line = text != nullptr ? text : "(null)";
    for (int i = 1; i < argc; ++i) line += " " + std::to_string(vm->GetArgInt(i));
    AppendLine(line);
    return 0;
}

int ORV_CDECL Fill(int argc, CScriptMachine* vm) { return FillArea(argc, vm, true); }

int ORV_CDECL FillHidden(int argc, CScriptMachine* vm) { return FillArea(argc, vm, false); }

int ORV_CDECL Pixel(int argc, CScriptMachine* vm) {
    if (argc != 2) return -2;
    CImage* back = BackBuffer();
    OrvColor colour = 0;
    if (back == nullptr || back->GetPixel(&colour, vm->GetArgInt(0), vm->GetArgInt(1)) != 0) return -1;
    return static_cast<int>(colour & 0xFFFFFFu);
}

void WriteInt(void* where, int value) {
    if (where != nullptr) memcpy(where, &value, sizeof value);
}

int ORV_CDECL BackBufferSize(int argc, CScriptMachine* vm) {
    if (argc != 2) return -2;
    CImage* back = BackBuffer();
    if (back == nullptr) return -1;
    WriteInt(vm->GetArgPointer(0), back->GetWidth());
    WriteInt(vm->GetArgPointer(1), back->GetHeight());
    return back == g_startBackBuffer ? 1 : 0;
}

bool TakeToken(const char* name) {
    if (name == nullptr) return false;
    FILE* f = fopen(name, "rb");
    if (f == nullptr) return false;
    fclose(f);
    remove(name);
    return true;
}

int ORV_CDECL Token(int argc, CScriptMachine* vm) {
    if (argc != 1) return -2;
    return TakeToken(vm->GetArgString(0)) ? 1 : 0;
}

int ORV_CDECL WaitToken(int argc, CScriptMachine* vm) {
    if (argc != 2) return -2;
    const std::string name = vm->GetArgString(0) != nullptr ? vm->GetArgString(0) : "";
    const int64_t deadline = probe_os::WallMicros() + static_cast<int64_t>(vm->GetArgInt(1)) * 1000;
    while (!TakeToken(name.c_str())) {
        if (probe_os::WallMicros() >= deadline) return 0;
        probe_os::PumpMessages();
        probe_os::SleepMs(20);
    }
    return 1;
}

int ORV_CDECL Stamp(int argc, CScriptMachine* vm) {
    g_stamps.push_back(StampRecord{probe_os::WallMicros(), probe_os::ThreadCpuMicros()});
    return 0;
}

int ORV_CDECL DumpStamps(int argc, CScriptMachine* vm) {
    if (argc != 1 || vm->GetArgString(0) == nullptr) return -2;
    FILE* out = fopen(vm->GetArgString(0), "w");
    if (out == nullptr) return -1;
    for (const StampRecord& r : g_stamps) fprintf(out, "%lld %lld\n", (long long)r.wall, (long long)r.cpu);
    fclose(out);
    return static_cast<int>(g_stamps.size());
}

// Faults of a careless plug-in that the engine has to live through:
//   0  null handed to every destroy operation
//   1  an image, a font, a timer, a file and a codec each destroyed through
//      another kind's destroy operation (all five accept any object the
//      manager created)
//   2  null handed to SetImageCodec
//   3  an image destroyed twice
//   4  a timer destroyed twice
//   5  a file destroyed twice
int ORV_CDECL Abuse(int argc, CScriptMachine* vm) {
    if (argc != 1) return -2;
    CPlugInManager* m = g_manager;
    if (m == nullptr) return -1;
    switch (vm->GetArgInt(0)) {
        case 0:
            m->DestroyTimer(nullptr);
            m->DestroyFile(nullptr);
            m->DestroyImage(nullptr);
            m->DestroyFont(nullptr);
            m->DestroyImageCodec(nullptr);
            break;
        case 1:
            m->DestroyFont(reinterpret_cast<CFont*>(m->CreateImage()));
            m->DestroyImage(reinterpret_cast<CImage*>(m->CreateFont()));
            m->DestroyFile(reinterpret_cast<CFile*>(m->CreateTimer()));
            m->DestroyImageCodec(reinterpret_cast<CImageCodec*>(m->CreateFile()));
            m->DestroyTimer(reinterpret_cast<CFrameClockTimer*>(m->CreateImageCodec()));
            break;
        case 2:
            m->SetImageCodec(nullptr);
            break;
        case 3: {
            CImage* image = m->CreateImage();
            if (image == nullptr) return -1;
            image->Create(16, 16, ORV_PIXEL_BGRX32);
            m->DestroyImage(image);
            m->DestroyImage(image);
            break;
        }
        case 4: {
            CFrameClockTimer* timer = m->CreateTimer();
            m->DestroyTimer(timer);
            m->DestroyTimer(timer);
            break;
        }
        case 5: {
            CFile* file = m->CreateFile();
            m->DestroyFile(file);
            m->DestroyFile(file);
            break;
        }
        default:
            return -3;
    }
    return 0;
}

int Register(CScriptEngine* engine) {
    CScriptNamespace* ns = nullptr;
    engine->GetNamespace(E2E_NAMESPACE, &ns);
    if (ns == nullptr) return 100;
    const struct {
        const char* name;
        UserFunctionProc proc;
    } functions[] = {
        {"Log", Log},
        {"Fill", Fill},
        {"FillHidden", FillHidden},
        {"Pixel", Pixel},
        {"BackBuffer", BackBufferSize},
        {"Token", Token},
        {"WaitToken", WaitToken},
        {"Stamp", Stamp},
        {"DumpStamps", DumpStamps},
        {"Abuse", Abuse},
    };
    for (const auto& f : functions) {
        if (ns->AddFunction(f.name, f.proc) != 0) return 101;
    }
    return 0;
}

}  // namespace

ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    LogEvent("register");
    if (E2E_REGISTER_RESULT != 0) return E2E_REGISTER_RESULT;
    g_stamps.reserve(1 << 16);
    return Register(engine);
}

ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) {
    LogEvent("SetPlugInManager");
    g_manager = manager;
    g_startBackBuffer = manager != nullptr ? manager->GetBackBuffer() : nullptr;
}

ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript(void) {
    LogEvent("UninitializeScript");
    g_manager = nullptr;
    g_startBackBuffer = nullptr;
}
