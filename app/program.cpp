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

CProgram* g_current = nullptr;

}  // namespace

CProgram::CProgram(OrvHandle instance, OrvHandle previousInstance, char* commandLine, int showCommand)
    : m_instance(instance),
      m_previousInstance(previousInstance),
      m_commandLine(commandLine),
      m_showCommand(showCommand) {
    g_current = this;
}

CProgram::~CProgram() {
    if (g_current == this) g_current = nullptr;
}

CProgram* CProgram::Current() { return g_current; }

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
