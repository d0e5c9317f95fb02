// Per-thread service registries: each thread that asks gets the object
// registered for its own thread id (an empty pointer when it registered
// nothing). Registries are process-wide objects created during static
// initialisation; all of them are listed in the registry list, whose exit
// hook detaches them at the end of WinMain.
#pragma once

#include <map>

#include "app/critical_section.h"
#include "app/shared_ptr.h"
#include "platform/os.h"

class CThreadRegistryBase {
public:
    CThreadRegistryBase();

    // Releases every entry and empties the registry.
    /* 0 */ virtual void ClearAll() = 0;
    // Releases and erases the calling thread's entry, if any.
    /* 1 */ virtual void RemoveCurrentThread() = 0;
    /* 2 */ virtual void SetDetached(bool detached);
    // Clears the registry and leaves the registry list unless detached.
    /* 3 */ virtual ~CThreadRegistryBase();

    bool IsDetached() const { return m_detached; }

    CThreadRegistryBase(const CThreadRegistryBase&) = delete;
    CThreadRegistryBase& operator=(const CThreadRegistryBase&) = delete;

protected:
    // Derived destructors call this first: ClearAll, then leave the list.
    void Shutdown();

    CCriticalSection m_lock;

private:
    bool m_detached;
    bool m_shutDown;
};

// The registry list, exposed for its exit hook and for tests.
namespace registry_list {
// Number of registries currently listed.
int Count();
// SetDetached(true) on every listed registry (the exit hook's work).
void DetachAll();
}  // namespace registry_list

template <class T>
class CThreadRegistry : public CThreadRegistryBase {
public:
    CThreadRegistry() {}
    ~CThreadRegistry() override { Shutdown(); }

    void ClearAll() override {
        std::map<OrvDword, SharedPtr<T>*> entries;
        {
            CScopedLock hold(m_lock);
            entries.swap(m_entries);
        }
        // Objects are destroyed outside the lock: their destructors may use
        // this registry.
        for (auto& entry : entries) delete entry.second;
    }

    void RemoveCurrentThread() override {
        SharedPtr<T>* removed = nullptr;
        {
            CScopedLock hold(m_lock);
            auto it = m_entries.find(os::CurrentThreadId());
            if (it == m_entries.end()) return;
            removed = it->second;
            m_entries.erase(it);
        }
        delete removed;
    }

    // The calling thread's entry; a thread that registered nothing gets (and
    // leaves behind) an empty entry.
    SharedPtr<T> Get() {
        CScopedLock hold(m_lock);
        return *Entry();
    }

    // Replaces the calling thread's entry, releasing the previous pointer.
    void Set(const SharedPtr<T>& value) {
        SharedPtr<T> previous;
        {
            CScopedLock hold(m_lock);
            SharedPtr<T>* entry = Entry();
            previous = *entry;
            *entry = value;
        }
        // previous is released here, outside the lock.
    }

    SharedPtr<T> SetAndGet(const SharedPtr<T>& value) {
        Set(value);
        return Get();
    }

    // Number of entries, empty ones included.
    int EntryCount() {
        CScopedLock hold(m_lock);
        return (int)m_entries.size();
    }

private:
    // Under the lock.
    SharedPtr<T>* Entry() {
        OrvDword thread = os::CurrentThreadId();
        auto it = m_entries.find(thread);
        if (it != m_entries.end()) return it->second;
        SharedPtr<T>* entry = new SharedPtr<T>();
        m_entries[thread] = entry;
        return entry;
    }

    std::map<OrvDword, SharedPtr<T>*> m_entries;
};
