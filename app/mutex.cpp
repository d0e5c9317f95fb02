/*
 * Holds at most one handle to a named system mutex; Create and the destructor both go through
 * Close, which gives up the earlier handle.
 */
#include "app/mutex.h"

#include "platform/os.h"

CMutex::CMutex() : m_handle(nullptr), m_alreadyExisted(false) {}

CMutex::~CMutex() { Close(); }

int CMutex::Create(const char* name) {
    Close();
    m_name = name;
    for (char& c : m_name) {
        // Windows treats a backslash in a mutex name as a namespace separator.
        if (c == '\\') c = '/';
    }
    m_handle = os::NamedMutexCreate(m_name.c_str(), &m_alreadyExisted);
    return m_handle == nullptr ? 1 : 0;
}

void CMutex::Close() {
    if (m_handle != nullptr) os::NamedMutexClose(m_handle);
    m_handle = nullptr;
    m_name.clear();
}

OrvHandle CMutex::GetHandle() { return m_handle; }

std::string CMutex::GetName() { return m_name; }
