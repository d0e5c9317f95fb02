/*
 * Maps each thread to its window application and engine, so code on a thread can find its own
 * objects without being handed them. The setters and getters go through Find, which matches the
 * calling thread's id, while the removals match the pointer itself and so work from whichever
 * thread calls them. Searches and changes of the list run under m_lock.
 */
#include "app/app_registry.h"

#include <algorithm>

#include "platform/os.h"

CAppRegistry& CAppRegistry::Instance() {
    // Never destroyed: application objects may unregister during static
    // destruction.
    static CAppRegistry* registry = new CAppRegistry;
    return *registry;
}

CAppRegistry::Entry* CAppRegistry::Find() {
    OrvDword thread = os::CurrentThreadId();
    for (SharedPtr<Entry>& entry : m_entries) {
        if (entry->threadId == thread) return entry.Get();
    }
    return nullptr;
}

void CAppRegistry::SetWindowApp(CWindowApp* app) {
    CScopedLock hold(m_lock);
    if (Entry* entry = Find()) {
        entry->windowApp = app;
        return;
    }
    m_entries.push_back(SharedPtr<Entry>(new Entry{app, nullptr, os::CurrentThreadId()}));
}

void CAppRegistry::SetEngine(CEngine* engine) {
    CScopedLock hold(m_lock);
    if (Entry* entry = Find()) {
        entry->engine = engine;
        return;
    }
    m_entries.push_back(SharedPtr<Entry>(new Entry{nullptr, engine, os::CurrentThreadId()}));
}

CWindowApp* CAppRegistry::GetWindowApp() {
    CScopedLock hold(m_lock);
    Entry* entry = Find();
    return entry != nullptr ? entry->windowApp : nullptr;
}

CEngine* CAppRegistry::GetEngine() {
    CScopedLock hold(m_lock);
    Entry* entry = Find();
    return entry != nullptr ? entry->engine : nullptr;
}

// The two removals take the lock as well: they are cheap, and other threads
// may be looking up their own entries at the same time.
void CAppRegistry::RemoveWindowApp(CWindowApp* app) {
    // An entry made by SetEngine alone has a null windowApp, so a null app would match it and
    // erase it.
    if (app == nullptr) return;
    CScopedLock hold(m_lock);
    m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(),
                                   [app](const SharedPtr<Entry>& e) { return e->windowApp == app; }),
                    m_entries.end());
}

void CAppRegistry::RemoveEngine(CEngine* engine) {
    if (engine == nullptr) return;
    CScopedLock hold(m_lock);
    for (SharedPtr<Entry>& entry : m_entries) {
        // The entry itself stays, because its windowApp may still be in use, so EntryCount does
        // not drop.
        if (entry->engine == engine) entry->engine = nullptr;
    }
}

int CAppRegistry::EntryCount() {
    CScopedLock hold(m_lock);
    return (int)m_entries.size();
}
