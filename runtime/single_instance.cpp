#include "runtime/single_instance.h"

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/mutex.h"
#include "platform/kernel/system.h"
#include "runtime/text.h"

CSingleInstance::CSingleInstance() { Create(); }

CSingleInstance::~CSingleInstance() { Close(); }

void CSingleInstance::Create()
{
    Close();
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string name = ToSlash(path);
    m_hMutex = CreateMutexA(nullptr, TRUE, name.c_str());
    // A mutex that cannot be made for another reason lets the program start as the first instance.
    m_IsFirst = GetLastError() != ERROR_ALREADY_EXISTS;
}

void CSingleInstance::Close()
{
    if (m_hMutex != nullptr) {
        CloseHandle(m_hMutex);
        m_hMutex = nullptr;
    }
}
