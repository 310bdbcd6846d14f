// The system's one lock kind: the counted, re-entrant CCriticalSection, taken through the scoped
// CCriticalLock; and the construction of lazily built process-wide singletons.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/kernel/sync.h"

class ILock {
public:
    virtual void Enter() = 0;
    virtual void Leave() = 0;
    virtual ~ILock() = default;
};

// One operating-system critical section; only used embedded in CCriticalSection.
class CWin32CriticalSection : public ILock {
public:
    CWin32CriticalSection() { InitializeCriticalSection(&m_Section); }
    void Enter() override { EnterCriticalSection(&m_Section); }
    void Leave() override { LeaveCriticalSection(&m_Section); }
    ~CWin32CriticalSection() override { DeleteCriticalSection(&m_Section); }

    CWin32CriticalSection(const CWin32CriticalSection&) = delete;
    CWin32CriticalSection& operator=(const CWin32CriticalSection&) = delete;

private:
    CRITICAL_SECTION m_Section;
};

// Re-entrant lock that counts its owner's nesting depth. A Leave without a matching Enter only
// resets the count to 0 and leaves the OS lock alone.
class CCriticalSection : public ILock {
public:
    CCriticalSection() = default;
    void Enter() override;
    void Leave() override;
    ~CCriticalSection() override;
    virtual void LeaveAll();
    virtual int GetEnterCount();

    CCriticalSection(const CCriticalSection&) = delete;
    CCriticalSection& operator=(const CCriticalSection&) = delete;

private:
    CWin32CriticalSection m_Section;
    int m_EnterCount = 0;
};

// Scoped lock over any ILock (null allowed: then it only counts). It may leave and re-enter inside
// its scope; the destructor leaves as many times as the scope still holds.
class CCriticalLock : public ILock {
public:
    explicit CCriticalLock(ILock* lock);
    void Enter() override;
    void Leave() override;
    ~CCriticalLock() override;
    void LeaveAll();

    CCriticalLock(const CCriticalLock&) = delete;
    CCriticalLock& operator=(const CCriticalLock&) = delete;

private:
    ILock* m_Lock;
    int m_EnterCount = 0;
};

// The one process-wide lock under which every lazily built singleton is constructed. Built on the
// first call (during start-up, before other threads run) and destroyed at exit after every
// singleton, since it is registered with atexit before any of them.
CCriticalSection* GetSingletonLock();

// A lazily built process-wide singleton of type T. The first GetInstance builds, under the
// singleton lock, this singleton's own creation lock, then under that lock the object; each is
// destroyed at exit (registered with atexit when built), the object before its creation lock.
template <class T>
class CLazySingleton {
public:
    static T* GetInstance()
    {
        {
            CCriticalLock lock(GetSingletonLock());
            if (!(s_Guard.load(std::memory_order_relaxed) & 1)) {
                new (s_CreationLock) CCriticalSection;
                s_Guard.fetch_or(1, std::memory_order_relaxed);
                std::atexit(&DestroyCreationLock);
            }
        }
        CCriticalLock lock(CreationLock());
        if (!(s_Guard.load(std::memory_order_relaxed) & 2)) {
            new (s_Object) T;
            s_Guard.fetch_or(2, std::memory_order_relaxed);
            std::atexit(&DestroyObject);
        }
        return Object();
    }

private:
    static CCriticalSection* CreationLock() { return std::launder(reinterpret_cast<CCriticalSection*>(s_CreationLock)); }
    static T* Object() { return std::launder(reinterpret_cast<T*>(s_Object)); }
    static void DestroyCreationLock() { CreationLock()->~CCriticalSection(); }
    static void DestroyObject() { Object()->~T(); }

    alignas(CCriticalSection) static inline unsigned char s_CreationLock[sizeof(CCriticalSection)];
    alignas(T) static inline unsigned char s_Object[sizeof(T)];
    // Bit 0: creation lock built (tested and set under the singleton lock); bit 1: object built
    // (under the creation lock). The two bits share one byte but are guarded by different locks, so
    // the byte is atomic: a plain byte would be a data race between the two steps.
    static inline std::atomic<unsigned char> s_Guard{0};
};
