// Keeps the process error mode at SEM_FAILCRITICALERRORS for its scope.
#pragma once

#include "platform/types.h"

class CErrorModeGuard {
public:
    CErrorModeGuard();
    virtual ~CErrorModeGuard();
    CErrorModeGuard(const CErrorModeGuard&) = delete;
    CErrorModeGuard& operator=(const CErrorModeGuard&) = delete;

private:
    UINT m_PreviousMode;
};
