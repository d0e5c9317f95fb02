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
        : name_(name), function_(function), module_(module) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_USER_FUNCTION; }
    UserFunctionProc GetFunction() override { return function_; }

    const std::string& Name() const { return name_; }
    void* Module() const { return module_; }

private:
    std::string name_;
    UserFunctionProc function_;
    void* module_;
};

class CScriptNamespaceImpl final : public CScriptNamespace {
public:
    explicit CScriptNamespaceImpl(const std::string& name) : name_(name) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_NAMESPACE; }
    int AddFunction(const std::string& name, UserFunctionProc function) override;
    int AddNamespace(const std::string& name, CScriptNamespace** out) override;
    CScriptSymbol* Find(const std::string& name) override;
    CUserFunction* FindFunction(const std::string& name) override;
    CScriptNamespace* FindNamespace(const std::string& name) override;

    const std::string& Name() const { return name_; }
    const std::vector<SharedPtr<CScriptSymbol>>& Members() const { return members_; }

    // Removes, here and in every nested namespace, the user functions whose
    // code lives in module. Returns how many were removed.
    int RemoveFunctionsOf(void* module);

private:
    std::string name_;
    std::vector<SharedPtr<CScriptSymbol>> members_;
};
