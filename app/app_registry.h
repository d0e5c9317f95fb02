// CAppRegistry: the window application and the engine of each thread.
// Process-wide, created on first use. The pointers are opaque here; the
// application classes register themselves on construction and remove
// themselves on destruction.
#pragma once

#include <vector>

#include "app/critical_section.h"
#include "app/shared_ptr.h"
#include "plugin/orv_types.h"

class CWindowApp;
class CEngine;

class CAppRegistry {
public:
    struct Entry {
        CWindowApp* windowApp;
        CEngine* engine;
        OrvDword threadId;
    };

    static CAppRegistry& Instance();

    // Store in the calling thread's entry, or append a new entry.
    void SetWindowApp(CWindowApp* app);
    void SetEngine(CEngine* engine);
    // The calling thread's objects, or null.
    CWindowApp* GetWindowApp();
    CEngine* GetEngine();
    // Removes the entry holding app.
    void RemoveWindowApp(CWindowApp* app);
    // Clears the engine field of the entry holding engine.
    void RemoveEngine(CEngine* engine);

    int EntryCount();

private:
    CAppRegistry() {}
    // Under the lock: the calling thread's entry or null.
    Entry* Find();

    CCriticalSection m_lock;
    std::vector<SharedPtr<Entry>> m_entries;
};
