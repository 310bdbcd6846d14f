// One value per thread, and the registry of all such maps. Maps that exist when the application
// instance starts (built by static initialisers) are flagged detached, so that when they are destroyed
// at exit they leave the registry alone.
#pragma once

#include <vector>

#include "platform/kernel/thread.h"
#include "runtime/lock.h"

class IThreadValueMap {
public:
    virtual void Remove() = 0;
    virtual void Clear() = 0;
    virtual void SetDetached(bool detached) = 0;
    virtual ~IThreadValueMap() = default;
};

class CThreadValueMapRegistry {
public:
    // Registers the start-up callback that detaches every map registered by then.
    CThreadValueMapRegistry();
    virtual ~CThreadValueMapRegistry() = default;

    void Add(IThreadValueMap* map);
    void Remove(IThreadValueMap* map);  // every occurrence
    bool IsRegistered(const IThreadValueMap* map);

    static CThreadValueMapRegistry* GetInstance();

    CThreadValueMapRegistry(const CThreadValueMapRegistry&) = delete;
    CThreadValueMapRegistry& operator=(const CThreadValueMapRegistry&) = delete;

private:
    void _DetachAll();

    std::vector<IThreadValueMap*> m_Maps;
    CCriticalSection m_Lock;
};

// The calling thread's value, found by GetCurrentThreadId. Get, Set, Remove and Clear take the map's lock.
template <class T>
class CThreadValueMap : public IThreadValueMap {
public:
    CThreadValueMap() { CThreadValueMapRegistry::GetInstance()->Add(this); }

    ~CThreadValueMap() override
    {
        Clear();
        if (!m_Detached) CThreadValueMapRegistry::GetInstance()->Remove(this);
    }

    // The calling thread's value, or null; valid until its entry is removed or the map cleared.
    T* Get()
    {
        CCriticalLock lock(&m_Lock);
        Entry* entry = _Find(GetCurrentThreadId());
        return entry ? entry->value : nullptr;
    }

    void Set(const T& value)
    {
        CCriticalLock lock(&m_Lock);
        const DWORD id = GetCurrentThreadId();
        if (Entry* entry = _Find(id)) {
            *entry->value = value;
            return;
        }
        m_Entries.push_back(Entry{id, new T(value)});
    }

    void Remove() override
    {
        CCriticalLock lock(&m_Lock);
        const DWORD id = GetCurrentThreadId();
        for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it) {
            if (it->threadId == id) {
                delete it->value;
                m_Entries.erase(it);
                return;
            }
        }
    }

    void Clear() override
    {
        CCriticalLock lock(&m_Lock);
        for (Entry& entry : m_Entries) delete entry.value;
        m_Entries.clear();
    }

    void SetDetached(bool detached) override { m_Detached = detached; }

    CThreadValueMap(const CThreadValueMap&) = delete;
    CThreadValueMap& operator=(const CThreadValueMap&) = delete;

private:
    struct Entry {
        DWORD threadId;
        T* value;
    };

    Entry* _Find(DWORD id)
    {
        for (Entry& entry : m_Entries)
            if (entry.threadId == id) return &entry;
        return nullptr;
    }

    std::vector<Entry> m_Entries;
    bool m_Detached = false;
    CCriticalSection m_Lock;
};
