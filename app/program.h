// CProgram: the process-wide program object. It holds the WinMain arguments
// while WinMain runs (the engine executable builds one first and destroys it
// last). Its exit hooks are run in the order they were added, just before
// WinMain returns; parts of the program add them during static
// initialisation.
#pragma once

#include <vector>

#include "app/shared_ptr.h"
#include "plugin/orv_types.h"

class CExitHook {
public:
    virtual ~CExitHook() {}
    virtual void Invoke() = 0;
};

class CProgram {
public:
    // Becomes the current program until destroyed. The command line is kept
    // as given and never interpreted.
    CProgram(OrvHandle instance, OrvHandle previousInstance, char* commandLine, int showCommand);
    ~CProgram();
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The program of the running WinMain, or null outside it (tests, tools).
    static CProgram* Current();

    OrvHandle GetInstance() const { return m_instance; }
    OrvHandle GetPreviousInstance() const { return m_previousInstance; }
    char* GetCommandLineText() const { return m_commandLine; }
    int GetShowCommand() const { return m_showCommand; }

    // The list is created on first use and lives until process exit.
    static void AddExitHook(const SharedPtr<CExitHook>& hook);
    // Runs every hook in list order.
    static void RunExitHooks();

private:
    OrvHandle m_instance;
    OrvHandle m_previousInstance;
    char* m_commandLine;
    int m_showCommand;
};
