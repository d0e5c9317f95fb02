// Per-thread COM use count and the COM interface holder.
//
// COM is initialised per thread. The engine's COM users (the DirectSound
// device, the movie player) enter COM before they create an object and leave
// it after they released it; the count makes CoInitialize run once before a
// thread's first object and CoUninitialize once after its last, however many
// objects the thread holds at a time.
#pragma once

#include <stdint.h>

#include <map>

#include "app/critical_section.h"
#include "platform/com.h"
#include "plugin/orv_types.h"

// The COM services the count and the holder use; the process-wide count uses
// the operating system's (platform/com.h). Tests pass their own.
class CComRuntime {
public:
    virtual ~CComRuntime() {}
    // HRESULT of CoInitialize(nullptr).
    virtual int32_t Initialize() = 0;
    virtual void Uninitialize() = 0;
    // HRESULT of CoCreateInstance; *out is null on failure.
    virtual int32_t CreateInstance(const OrvGuid& clsid, const OrvGuid& iid, void** out) = 0;
    virtual void Release(void* object) = 0;
};

CComRuntime& SystemComRuntime();

// A map from thread id to that thread's count, under one lock that is held
// for the whole of Enter and Leave and under which nothing else of the engine
// is called.
class CComUseCount {
public:
    explicit CComUseCount(CComRuntime& runtime);

    // 0: COM is (now) initialised for the calling thread and its count was
    // raised; 1: initialisation failed and the count stays 0.
    int Enter();
    // 0: the calling thread's count was lowered (COM uninitialised when it
    // reached 0); 1: the thread holds no count.
    int Leave();
    // The calling thread's count (0 when it has none).
    int CurrentCount();

    CComRuntime& Runtime() { return m_runtime; }

    CComUseCount(const CComUseCount&) = delete;
    CComUseCount& operator=(const CComUseCount&) = delete;

private:
    CComRuntime& m_runtime;
    CCriticalSection m_lock;
    std::map<OrvDword, int> m_counts;
};

// The process-wide count over the operating system's COM.
CComUseCount& ComUseCount();
int EnterCom();
int LeaveCom();

// Holds one COM interface pointer and the COM use it took for it.
class CComHolder {
public:
    explicit CComHolder(CComUseCount& uses = ComUseCount());
    // Releases the held interface.
    ~CComHolder();

    // Makes a new object (the held one is released first). 0 when the holder
    // holds the new object, 1 when none could be made (the holder is then
    // empty and the thread's count is as before the call).
    int CreateInstance(const OrvGuid& clsid, const OrvGuid& iid);
    // Release on the interface if one is held, empty the holder, leave COM.
    void Release();

    void* Get() const { return m_object; }
    template <class T>
    T* As() const {
        return static_cast<T*>(m_object);
    }
    bool IsEmpty() const { return m_object == nullptr; }

    CComHolder(const CComHolder&) = delete;
    CComHolder& operator=(const CComHolder&) = delete;

private:
    // Leaves COM for every Enter of this holder that succeeded.
    void LeaveHeld();

    CComUseCount& m_uses;
    void* m_object;
    // Successful Enter calls not yet matched by a Leave.
    int m_entered;
};
