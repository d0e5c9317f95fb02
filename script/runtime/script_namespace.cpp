/*
 * Keeps a tree of named script symbols, in which a namespace owns its functions and nested
 * namespaces through one member list. Both kinds share one set of names per namespace, since each
 * add first looks the name up with Find and refuses a taken one with 1. Lookups cover one level
 * only; removal by library walks the whole tree.
 */
#include "script/runtime/script_namespace.h"

#include <algorithm>

#include "platform/os.h"

std::string* CUserFunctionImpl::GetName(std::string* name) {
    if (name != nullptr) *name = m_name;
    return name;
}

std::string* CScriptNamespaceImpl::GetName(std::string* name) {
    if (name != nullptr) *name = m_name;
    return name;
}

int CScriptNamespaceImpl::AddFunction(const std::string& name, UserFunctionProc function) {
    if (Find(name) != nullptr) return 1;
    // The library is derived from the function's own address, so the caller need not name it and
    // RemoveFunctionsOf can match it later.
    void* const module = os::LibraryOfAddress(reinterpret_cast<const void*>(function));
    m_members.push_back(SharedPtr<CScriptSymbol>(new CUserFunctionImpl(name, function, module)));
    return 0;
}

int CScriptNamespaceImpl::AddNamespace(const std::string& name, CScriptNamespace** out) {
    if (CScriptSymbol* existing = Find(name)) {
        // When a function holds the name, *out stays unwritten, so a result of 1 alone does not
        // mean a namespace was handed back.
        if (out != nullptr && existing->GetType() == SYMBOL_NAMESPACE) {
            *out = static_cast<CScriptNamespace*>(existing);
        }
        return 1;
    }
    CScriptNamespaceImpl* created = new CScriptNamespaceImpl(name);
    m_members.push_back(SharedPtr<CScriptSymbol>(created));
    if (out != nullptr) *out = created;
    return 0;
}

CScriptSymbol* CScriptNamespaceImpl::Find(const std::string& name) {
    for (const auto& member : m_members) {
        // The casts rely on m_members holding only objects made by AddFunction and AddNamespace.
        const std::string& memberName = member->GetType() == SYMBOL_NAMESPACE
                                            ? static_cast<CScriptNamespaceImpl*>(member.Get())->Name()
                                            : static_cast<CUserFunctionImpl*>(member.Get())->Name();
        if (memberName == name) return member.Get();
    }
    return nullptr;
}

CUserFunction* CScriptNamespaceImpl::FindFunction(const std::string& name) {
    CScriptSymbol* symbol = Find(name);
    return symbol && symbol->GetType() == SYMBOL_USER_FUNCTION ? static_cast<CUserFunction*>(symbol) : nullptr;
}

CScriptNamespace* CScriptNamespaceImpl::FindNamespace(const std::string& name) {
    CScriptSymbol* symbol = Find(name);
    return symbol && symbol->GetType() == SYMBOL_NAMESPACE ? static_cast<CScriptNamespace*>(symbol) : nullptr;
}

int CScriptNamespaceImpl::RemoveFunctionsOf(void* module) {
    int removed = 0;
    for (const auto& member : m_members) {
        if (member->GetType() == SYMBOL_NAMESPACE) {
            removed += static_cast<CScriptNamespaceImpl*>(member.Get())->RemoveFunctionsOf(module);
        }
    }
    // Nested namespaces stay even when emptied. With members f (module A), n holding g (A), and h
    // (B), removing A counts 1 from n and 1 here, returns 2 and leaves n and h.
    const auto end = std::remove_if(m_members.begin(), m_members.end(), [module](const auto& member) {
        return member->GetType() == SYMBOL_USER_FUNCTION &&
               static_cast<CUserFunctionImpl*>(member.Get())->Module() == module;
    });
    removed += static_cast<int>(m_members.end() - end);
    m_members.erase(end, m_members.end());
    return removed;
}
