#include "app/com_use.h"

#include "platform/com.h"
#include "platform/os.h"

namespace {

class CSystemComRuntime : public CComRuntime {
public:
    int32_t Initialize() override { return os::ComInitialize(); }
    void Uninitialize() override { os::ComUninitialize(); }
    int32_t CreateInstance(const OrvGuid& clsid, const OrvGuid& iid, void** out) override {
        return os::ComCreateInstance(clsid, iid, out);
    }
    void Release(void* object) override { os::ComRelease(object); }
};

}  // namespace

CComRuntime& SystemComRuntime() {
    static CSystemComRuntime runtime;
    return runtime;
}

CComUseCount::CComUseCount(CComRuntime& runtime) : m_runtime(runtime) {}

int CComUseCount::Enter() {
    CScopedLock hold(m_lock);
    int& count = m_counts[os::CurrentThreadId()];
    if (count == 0) {
        // S_FALSE (COM was already initialised on this thread by someone
        // else) is a success too, and like S_OK it must be balanced by the
        // CoUninitialize of the last Leave.
        if (m_runtime.Initialize() < 0) return 1;
    }
    ++count;
    return 0;
}

int CComUseCount::Leave() {
    CScopedLock hold(m_lock);
    auto it = m_counts.find(os::CurrentThreadId());
    // A count of 0 is no use either: going below it would make a later
    // Enter skip the initialisation.
    if (it == m_counts.end() || it->second <= 0) return 1;
    if (--it->second == 0) m_runtime.Uninitialize();
    return 0;
}

int CComUseCount::CurrentCount() {
    CScopedLock hold(m_lock);
    auto it = m_counts.find(os::CurrentThreadId());
    return it == m_counts.end() ? 0 : it->second;
}

CComUseCount& ComUseCount() {
    static CComUseCount uses(SystemComRuntime());
    return uses;
}

int EnterCom() { return ComUseCount().Enter(); }

int LeaveCom() { return ComUseCount().Leave(); }

CComHolder::CComHolder(CComUseCount& uses) : m_uses(uses), m_object(nullptr), m_entered(0) {}

CComHolder::~CComHolder() { Release(); }

int CComHolder::CreateInstance(const OrvGuid& clsid, const OrvGuid& iid) {
    bool entered = m_uses.Enter() == 0;
    if (m_object != nullptr) {
        m_uses.Runtime().Release(m_object);
        m_object = nullptr;
        LeaveHeld();
    }
    void* object = nullptr;
    if (m_uses.Runtime().CreateInstance(clsid, iid, &object) < 0 || object == nullptr) {
        if (entered) m_uses.Leave();
        return 1;
    }
    m_object = object;
    m_entered = entered ? 1 : 0;
    return 0;
}

void CComHolder::Release() {
    if (m_object != nullptr) {
        m_uses.Runtime().Release(m_object);
        m_object = nullptr;
    }
    // Only the holder's own uses are given back: an empty holder must not
    // lower a count that other objects of the thread rely on.
    LeaveHeld();
}

void CComHolder::LeaveHeld() {
    for (; m_entered > 0; --m_entered) m_uses.Leave();
}
