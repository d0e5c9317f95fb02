/* The script engine as the application and plug-in modules see it.
 *
 * The order of the virtual operations is part of the binary contract with
 * plug-in modules: never reorder, insert or remove one.
 *
 * A plug-in module exports, as plain C functions (no name decoration):
 *   int  RegisterScriptNamespace(CScriptEngine* engine);  required, 0 = success
 *   void SetPlugInManager(CPlugInManager* manager);        optional
 *   void UninitializeScript(void);                         optional
 * The typedefs below give their exact types. */
#ifndef ORV_PLUGIN_CSCRIPTENGINE_H
#define ORV_PLUGIN_CSCRIPTENGINE_H

#include <string>

#include "CScriptMachine.h"
#include "CScriptNamespace.h"
#include "CScriptSymbol.h"
#include "CUserFunction.h"
#include "orv_types.h"

class CPlugInManager;

/* Compile flags */
enum {
    CF_SAVE = 1,    /* write the precompiled program file (extension ".ac") */
    CF_BIND = 2,    /* load the imported DLLs and bind the native calls */
    CF_LISTING = 4  /* write the listing asm/<base name>.ac_ */
};

class CScriptEngine {
public:
    /* 0 */ virtual ~CScriptEngine() {}
    /* 0 success, 1 file not opened or unreadable, 2 a plug-in DLL failed,
     * -1/-2/-3 binding failed. */
    /* 1 */ virtual int Load(const char* file) = 0;
    /* 0 success, a positive error count, or -1/-2/-3. */
    /* 2 */ virtual int Compile(const char* file, int flags) = 0;
    /* Releases the plug-in DLLs and the program image. Always 0. */
    /* 3 */ virtual int Unload() = 0;
    /* Runs the script function name with count argument words (args may be
     * null). -1 when there is no such function; otherwise what the run
     * returned (0 finished, 1 suspended). *result (if given) receives 0. */
    /* 4 */ virtual int Call(const std::string& name, const int* args, int count, int* result) = 0;
    /* Finds or creates the top-level namespace name: 1 existed, 0 created.
     * *out (if given) receives it. */
    /* 5 */ virtual int GetNamespace(const std::string& name, CScriptNamespace** out) = 0;
    /* 6 */ virtual void Push(int value) = 0;
    /* 7 */ virtual void Pop() = 0;
};

/* Exports of a plug-in module. */
typedef int(ORV_CDECL* RegisterScriptNamespaceProc)(CScriptEngine* engine);
typedef void(ORV_CDECL* SetPlugInManagerProc)(CPlugInManager* manager);
typedef void(ORV_CDECL* UninitializeScriptProc)(void);

#endif
