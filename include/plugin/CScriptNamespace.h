/* A script namespace: a name and its members (user functions and nested
 * namespaces) in insertion order. Names compare exactly (case matters). */
#ifndef ORV_PLUGIN_CSCRIPTNAMESPACE_H
#define ORV_PLUGIN_CSCRIPTNAMESPACE_H

#include "CScriptSymbol.h"
#include "CUserFunction.h"

class CScriptNamespace : public CScriptSymbol {
public:
    /* 0..2 as CScriptSymbol (GetType is 2) */
    /* 0 when added; 1 when a member of that name exists (nothing added). */
    /* 3 */ virtual int AddFunction(const std::string& name, UserFunctionProc function) = 0;
    /* Finds or creates the nested namespace name. 0 when created; 1 when a
     * member of that name exists, in which case *out receives it only if it is
     * a namespace. out may be null. */
    /* 4 */ virtual int AddNamespace(const std::string& name, CScriptNamespace** out) = 0;
    /* 5 */ virtual CScriptSymbol* Find(const std::string& name) = 0;
    /* Find, kept only when it is a user function / a namespace. */
    /* 6 */ virtual CUserFunction* FindFunction(const std::string& name) = 0;
    /* 7 */ virtual CScriptNamespace* FindNamespace(const std::string& name) = 0;
};

#endif
