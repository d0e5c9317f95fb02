#include "app/thread_registry.h"

#include <algorithm>
#include <vector>

#include "app/program.h"

namespace {

struct RegistryList {
    CCriticalSection lock;
    std::vector<CThreadRegistryBase*> registries;
};

class DetachRegistriesHook : public CExitHook {
public:
    void Invoke() override { registry_list::DetachAll(); }
};

// Created on first use and never destroyed: registries destroyed after the
// exit hook (detached) never touch it, and the others can still leave it
// whatever the order of static destruction.
RegistryList& List() {
    static RegistryList* list = [] {
        RegistryList* created = new RegistryList;
        CProgram::AddExitHook(SharedPtr<CExitHook>(new DetachRegistriesHook));
        return created;
    }();
    return *list;
}

}  // namespace

namespace registry_list {

int Count() {
    RegistryList& list = List();
    CScopedLock hold(list.lock);
    return (int)list.registries.size();
}

void DetachAll() {
    RegistryList& list = List();
    CScopedLock hold(list.lock);
    for (CThreadRegistryBase* registry : list.registries) registry->SetDetached(true);
}

}  // namespace registry_list

CThreadRegistryBase::CThreadRegistryBase() : m_detached(false), m_shutDown(false) {
    RegistryList& list = List();
    CScopedLock hold(list.lock);
    list.registries.push_back(this);
}

void CThreadRegistryBase::SetDetached(bool detached) { m_detached = detached; }

void CThreadRegistryBase::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    ClearAll();
    if (m_detached) return;
    RegistryList& list = List();
    CScopedLock hold(list.lock);
    auto& registries = list.registries;
    registries.erase(std::remove(registries.begin(), registries.end(), this), registries.end());
}

CThreadRegistryBase::~CThreadRegistryBase() {
    // The derived destructor has already run Shutdown (ClearAll needs the
    // derived map); this only covers registries that never got that far.
    if (!m_shutDown && !m_detached) {
        RegistryList& list = List();
        CScopedLock hold(list.lock);
        auto& registries = list.registries;
        registries.erase(std::remove(registries.begin(), registries.end(), this), registries.end());
    }
}
