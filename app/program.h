// CProgram: the process-wide program object. Its exit hooks are run in the
// order they were added, just before WinMain returns; parts of the program
// add them during static initialisation.
#pragma once

#include <vector>

#include "app/shared_ptr.h"

class CExitHook {
public:
    virtual ~CExitHook() {}
    virtual void Invoke() = 0;
};

class CProgram {
public:
    // The list is created on first use and lives until process exit.
    static void AddExitHook(const SharedPtr<CExitHook>& hook);
    // Runs every hook in list order.
    static void RunExitHooks();
};
