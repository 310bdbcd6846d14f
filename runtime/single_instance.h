// The double-start guard: a named mutex whose name is the program's own path with slashes, held by
// the first instance until it ends.
#pragma once

#include "platform/types.h"

class CSingleInstance {
public:
    CSingleInstance();
    virtual ~CSingleInstance();

    // (Re)creates the guard; the instance is the first unless the mutex already existed.
    void Create();
    bool IsFirst() const { return m_IsFirst; }
    void Close();

    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

private:
    HANDLE m_hMutex = nullptr;
    bool m_IsFirst = false;
};
