// CMutex: a named, process-wide mutex; the single-instance guard.
#pragma once

#include <string>

#include "plugin/orv_types.h"

class CMutex {
public:
    CMutex();
    /* 0 */ virtual ~CMutex();
    // Creates the mutex with the caller as initial owner. Backslashes in the
    // name become slashes. Returns 0 on success, nonzero when it could not
    // be created.
    /* 1 */ virtual int Create(const char* name);
    /* 2 */ virtual void Close();
    /* 3 */ virtual OrvHandle GetHandle();
    /* 4 */ virtual std::string GetName();

    // True when the last Create found the mutex already held elsewhere.
    bool AlreadyExisted() const { return m_alreadyExisted; }

    CMutex(const CMutex&) = delete;
    CMutex& operator=(const CMutex&) = delete;

private:
    std::string m_name;
    OrvHandle m_handle;
    bool m_alreadyExisted;
};
