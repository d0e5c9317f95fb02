// The engine's namespaces and user functions.
#pragma once

#include <string>
#include <vector>

#include "app/shared_ptr.h"
#include "plugin/CScriptNamespace.h"
#include "plugin/CUserFunction.h"

// Identifies who registered a user function: a plug-in module handle, or
// nullptr for the host program itself.
typedef void* SymbolOwner;

// Supplies the owner to tag new user functions with (the plug-in module whose
// registration is running, or nullptr).
class CSymbolOwnerSource {
public:
    virtual SymbolOwner CurrentOwner() const = 0;

protected:
    ~CSymbolOwnerSource() = default;
};

class CUserFunctionImpl final : public CUserFunction {
public:
    CUserFunctionImpl(const std::string& name, UserFunctionProc function, SymbolOwner owner)
        : name_(name), function_(function), owner_(owner) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_USER_FUNCTION; }
    UserFunctionProc GetFunction() override { return function_; }

    const std::string& Name() const { return name_; }
    SymbolOwner Owner() const { return owner_; }

private:
    std::string name_;
    UserFunctionProc function_;
    SymbolOwner owner_;
};

class CScriptNamespaceImpl final : public CScriptNamespace {
public:
    // owners may be null (every function then belongs to the host).
    CScriptNamespaceImpl(const std::string& name, const CSymbolOwnerSource* owners)
        : name_(name), owners_(owners) {}

    std::string* GetName(std::string* name) override;
    int GetType() override { return SYMBOL_NAMESPACE; }
    int AddFunction(const std::string& name, UserFunctionProc function) override;
    int AddNamespace(const std::string& name, CScriptNamespace** out) override;
    CScriptSymbol* Find(const std::string& name) override;
    CUserFunction* FindFunction(const std::string& name) override;
    CScriptNamespace* FindNamespace(const std::string& name) override;

    const std::string& Name() const { return name_; }
    const std::vector<SharedPtr<CScriptSymbol>>& Members() const { return members_; }

    // Removes, here and in every nested namespace, the user functions that
    // owner registered. Returns how many were removed.
    int RemoveFunctionsOf(SymbolOwner owner);

private:
    std::string name_;
    const CSymbolOwnerSource* owners_;
    std::vector<SharedPtr<CScriptSymbol>> members_;
};
