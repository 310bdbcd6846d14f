/*
 * Opens a named block and hands out a view of it under a lock. Create or Open gets the mapping,
 * Map takes the mutex before the view, and Unmap gives them up in reverse. A mutex belongs to a
 * thread, so Map and its Unmap must run on the same one.
 */
#include "runtime/shared_memory.h"

#include "platform/kernel/file_mapping.h"
#include "platform/kernel/handle.h"

CSharedMemory::~CSharedMemory() { Close(); }

bool CSharedMemory::Create(const char* name, DWORD sizeLow, DWORD sizeHigh)
{
    Close();
    m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, sizeHigh, sizeLow, name);
    if (!m_hMapping) return false;
    m_Name = name;
    return true;
}

bool CSharedMemory::Open(const char* name)
{
    Close();
    m_hMapping = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name);
    if (!m_hMapping) return false;
    m_Name = name;
    return true;
}

void* CSharedMemory::Map()
{
    if (m_View) {
        UnmapViewOfFile(m_View);
        m_View = nullptr;
        m_MutexLock.Unlock();
    }
    if (!m_hMapping) return nullptr;
    if (!m_MutexLock.Lock((m_Name + "MutexName").c_str(), m_MapLockTimeout)) return nullptr;
    m_View = MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!m_View) m_MutexLock.Unlock();  // the mutex is held exactly while a view is mapped
    return m_View;
}

void CSharedMemory::Unmap()
{
    if (m_View) {
        UnmapViewOfFile(m_View);
        m_View = nullptr;
    }
    // Comes after the unmapping, so a peer cannot enter while this view exists; without a held
    // mutex it does nothing.
    m_MutexLock.Unlock();
}

void CSharedMemory::Close()
{
    Unmap();
    if (m_hMapping) CloseHandle(m_hMapping);
    m_hMapping = nullptr;
    m_Name.clear();
}
