/*
 * Saves the process error mode on construction and restores it on destruction.
 */
#include "files/error_mode.h"

#include "platform/kernel/file.h"

CErrorModeGuard::CErrorModeGuard() : m_PreviousMode(SetErrorMode(SEM_FAILCRITICALERRORS)) {}

CErrorModeGuard::~CErrorModeGuard() { SetErrorMode(m_PreviousMode); }
