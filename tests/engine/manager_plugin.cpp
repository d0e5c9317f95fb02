// A plug-in DLL of the engine tests, built against include/plugin/ alone, so
// every call it makes on the plug-in manager goes through the slot order a
// separately built module relies on.
//
// Built three times: MGR_TAG "MgrA" and "MgrB" export SetPlugInManager,
// "MgrNone" does not (MGR_NO_MANAGER). SetPlugInManager appends the tag as
// one line to "manager_order.txt" in the current directory.
//
// Namespace <Tag>:
//   HasManager()    1 once SetPlugInManager ran
//   Manager()       the manager's address
//   Window()        GetWindowHandle's value
//   Probe(w)        a bit set of the manager's operations that behaved
//                   (see Probe below); w is the back buffer's expected width
//   InstallCodec()  makes the DLL's own codec the engine thread's codec
//   CodecCalls()    how many loads reached that codec
#include <stdio.h>

#include <string>

#include "CPlugInManager.h"
#include "CScriptEngine.h"

#ifndef MGR_TAG
#define MGR_TAG "MgrA"
#endif

namespace {

CPlugInManager* g_manager = nullptr;
int g_codecCalls = 0;
// Made while the program loads, before any frame has run.
CFrameClockTimer* g_loadTimer = nullptr;

// Counts the loads it is asked for and accepts none of them.
class CountingCodec : public CImageCodec {
public:
    int Load(CImage*, CFile*) override {
        ++g_codecCalls;
        return 2;
    }
    int LoadFile(CImage*, const char*) override {
        ++g_codecCalls;
        return 1;
    }
    CImage* LoadNew(const char*) override {
        ++g_codecCalls;
        return nullptr;
    }
    int Save(CImage*, const char*) override { return 2; }
};

CountingCodec g_codec;

int ORV_CDECL HasManager(int, CScriptMachine*) { return g_manager != nullptr ? 1 : 0; }

int ORV_CDECL Manager(int, CScriptMachine*) { return static_cast<int>(reinterpret_cast<intptr_t>(g_manager)); }

int ORV_CDECL Window(int, CScriptMachine*) {
    return g_manager != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(g_manager->GetWindowHandle())) : 0;
}

int ORV_CDECL Probe(int argc, CScriptMachine* vm) {
    CPlugInManager* m = g_manager;
    if (m == nullptr || argc != 1) return -1;
    const int backBufferWidth = vm->GetArgInt(0);
    int bits = 0;

    CFrameClockTimer* timer = m->CreateTimer();
    if (timer != nullptr && timer->Elapsed() < 1000) bits |= 1 << 0;
    m->DestroyTimer(timer);

    CFile* file = m->CreateFile();
    if (file != nullptr && file->GetHandle() == ORV_INVALID_HANDLE && file->GetSize() == 0) bits |= 1 << 1;
    m->DestroyFile(file);

    CImage* image = m->CreateImage();
    if (image != nullptr && image->GetFormat() == ORV_PIXEL_NONE && image->Create(4, 3, ORV_PIXEL_BGRX32) == 0 &&
        image->GetWidth() == 4 && image->GetHeight() == 3) {
        bits |= 1 << 2;
    }
    m->DestroyImage(image);

    CFont* font = m->CreateFont();
    if (font != nullptr && font->GetHeight() > 0 && font->GetFaceName() != nullptr) bits |= 1 << 3;
    m->DestroyFont(font);

    CDirtyRectList* dirty = m->GetDirtyRectList();
    if (dirty != nullptr) {
        const int before = dirty->GetCount();
        dirty->AddRect(1, 2, 3, 4);
        if (dirty->GetCount() == before + 1) bits |= 1 << 4;
    }

    CImage* backBuffer = m->GetBackBuffer();
    if (backBuffer != nullptr && backBuffer->GetWidth() == backBufferWidth &&
        backBuffer->GetFormat() == ORV_PIXEL_BGRX32) {
        bits |= 1 << 5;
    }

    CScriptEngine* engine = m->GetScriptEngine();
    CScriptNamespace* window = nullptr;
    if (engine != nullptr && engine->GetNamespace("Window", &window) == 1 && window != nullptr &&
        window->FindFunction("SetSize") != nullptr) {
        bits |= 1 << 6;
    }

    CImageCodec* codec = m->CreateImageCodec();
    if (codec != nullptr) bits |= 1 << 7;
    m->DestroyImageCodec(codec);

    // Null is harmless in every destroy slot and in SetImageCodec.
    m->DestroyTimer(nullptr);
    m->DestroyFile(nullptr);
    m->DestroyImage(nullptr);
    m->DestroyFont(nullptr);
    m->DestroyImageCodec(nullptr);
    m->SetImageCodec(nullptr);
    bits |= 1 << 8;

    if (m->GetWindowHandle() != nullptr) bits |= 1 << 9;
    return bits;
}

int ORV_CDECL InstallCodec(int, CScriptMachine*) {
    if (g_manager == nullptr) return 1;
    g_manager->SetImageCodec(&g_codec);
    return 0;
}

int ORV_CDECL CodecCalls(int, CScriptMachine*) { return g_codecCalls; }

int ORV_CDECL LoadTimer(int, CScriptMachine*) {
    return g_loadTimer != nullptr ? static_cast<int>(g_loadTimer->Elapsed()) : -1;
}

}  // namespace

ORV_PLUGIN_EXPORT int ORV_CDECL RegisterScriptNamespace(CScriptEngine* engine) {
    CScriptNamespace* ns = nullptr;
    engine->GetNamespace(MGR_TAG, &ns);
    if (ns == nullptr) return 1;
    ns->AddFunction("HasManager", HasManager);
    ns->AddFunction("Manager", Manager);
    ns->AddFunction("Window", Window);
    ns->AddFunction("Probe", Probe);
    ns->AddFunction("InstallCodec", InstallCodec);
    ns->AddFunction("CodecCalls", CodecCalls);
    ns->AddFunction("LoadTimer", LoadTimer);
    return 0;
}

#ifndef MGR_NO_MANAGER
ORV_PLUGIN_EXPORT void ORV_CDECL SetPlugInManager(CPlugInManager* manager) {
    g_manager = manager;
    g_loadTimer = manager->CreateTimer();
    FILE* order = fopen("manager_order.txt", "a");
    if (order == nullptr) return;
    fprintf(order, "%s\n", MGR_TAG);
    fclose(order);
}
#endif

ORV_PLUGIN_EXPORT void ORV_CDECL UninitializeScript() {
    if (g_manager != nullptr && g_loadTimer != nullptr) g_manager->DestroyTimer(g_loadTimer);
    g_loadTimer = nullptr;
}
