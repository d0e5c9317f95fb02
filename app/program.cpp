#include "app/program.h"

#include "app/critical_section.h"

namespace {

struct ExitHookList {
    CCriticalSection lock;
    std::vector<SharedPtr<CExitHook>> hooks;
};

// Created on first use and never destroyed, so that hooks may be added
// from any static constructor and run after others are gone.
ExitHookList& Hooks() {
    static ExitHookList* list = new ExitHookList;
    return *list;
}

}  // namespace

void CProgram::AddExitHook(const SharedPtr<CExitHook>& hook) {
    ExitHookList& list = Hooks();
    CScopedLock hold(list.lock);
    list.hooks.push_back(hook);
}

void CProgram::RunExitHooks() {
    ExitHookList& list = Hooks();
    std::vector<SharedPtr<CExitHook>> hooks;
    {
        CScopedLock hold(list.lock);
        hooks = list.hooks;
    }
    for (SharedPtr<CExitHook>& hook : hooks) hook->Invoke();
}
