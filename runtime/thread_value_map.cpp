/*
 * Keeps a lock-guarded list of thread value maps. The constructor gives CAppInstance a callback
 * which, when run, marks the maps listed at that moment as detached; maps added later are not
 * marked by it.
 */
#include "runtime/thread_value_map.h"

#include <algorithm>

#include "runtime/app_instance.h"
#include "runtime/callback.h"

CThreadValueMapRegistry::CThreadValueMapRegistry()
{
    CAppInstance::AddStartupCallback(create_member_function_callback(this, &CThreadValueMapRegistry::_DetachAll));
}

void CThreadValueMapRegistry::_DetachAll()
{
    CCriticalLock lock(&m_Lock);
    for (IThreadValueMap* map : m_Maps) map->SetDetached(true);
}

void CThreadValueMapRegistry::Add(IThreadValueMap* map)
{
    CCriticalLock lock(&m_Lock);
    m_Maps.push_back(map);
}

void CThreadValueMapRegistry::Remove(IThreadValueMap* map)
{
    CCriticalLock lock(&m_Lock);
    // Removes every entry for this map, and does nothing when it is not listed.
    m_Maps.erase(std::remove(m_Maps.begin(), m_Maps.end(), map), m_Maps.end());
}

bool CThreadValueMapRegistry::IsRegistered(const IThreadValueMap* map)
{
    CCriticalLock lock(&m_Lock);
    // Only addresses are compared, so the map itself is not accessed.
    return std::find(m_Maps.begin(), m_Maps.end(), map) != m_Maps.end();
}

CThreadValueMapRegistry* CThreadValueMapRegistry::GetInstance()
{
    return CLazySingleton<CThreadValueMapRegistry>::GetInstance();
}
