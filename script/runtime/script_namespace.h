// The engine's namespaces and user functions.
#pragma once

#include <string>
#include <vector>

#include "app/shared_ptr.h"
#include "plugin/CScriptNamespace.h"
#include "plugin/CUserFunction.h"

// A user function remembers the library its code lives in (the handle the
// library was loaded with; the executable's own or null for the host's
// functions), so that releasing a plug-in DLL removes every function it
// added, whenever it added it.
class CUserFunctionImpl final : public CUserFunction {
public:
    CUserFunctionImpl(const std::string& name, UserFunctionProc function, void* module)
        : m_name(name), m_function(function), m_module(module) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_USER_FUNCTION; }
    UserFunctionProc GetFunction() override { return m_function; }

    const std::string& Name() const { return m_name; }
    void* Module() const { return m_module; }

private:
    std::string m_name;
    UserFunctionProc m_function;
    void* m_module;
};

class CScriptNamespaceImpl final : public CScriptNamespace {
public:
    explicit CScriptNamespaceImpl(const std::string& name) : m_name(name) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_NAMESPACE; }
    int AddFunction(const std::string& name, UserFunctionProc function) override;
    int AddNamespace(const std::string& name, CScriptNamespace** out) override;
    CScriptSymbol* Find(const std::string& name) override;
    CUserFunction* FindFunction(const std::string& name) override;
    CScriptNamespace* FindNamespace(const std::string& name) override;

    const std::string& Name() const { return m_name; }
    const std::vector<SharedPtr<CScriptSymbol>>& Members() const { return m_members; }

    // Removes, here and in every nested namespace, the user functions whose
    // code lives in module. Returns how many were removed.
    int RemoveFunctionsOf(void* module);

private:
    std::string m_name;
    std::vector<SharedPtr<CScriptSymbol>> m_members;
};
