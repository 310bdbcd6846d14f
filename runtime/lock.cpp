/*
 * Counts nesting on top of the operating system's lock, so that a scope or a destructor can give
 * back exactly what is still held. Both classes refuse a Leave beyond their count: they set it
 * back to 0, log it and do not touch the lock below. The singleton lock is built in raw storage,
 * so its end is tied to atexit and not to a static destructor.
 */
#include "runtime/lock.h"

#include "platform/kernel/log.h"

void CCriticalSection::Enter()
{
    m_Section.Enter();
    ++m_EnterCount;
}

void CCriticalSection::Leave()
{
    if (--m_EnterCount >= 0) {
        m_Section.Leave();
        return;
    }
    m_EnterCount = 0;
    LogDiagnostic("CCriticalSection::Leave() EnterされていないのにLeaveされようとしました");
}

CCriticalSection::~CCriticalSection()
{
    // The count is copied first because each Leave lowers the member. The embedded section is
    // still alive here, as members are destroyed after this body.
    for (int n = m_EnterCount; n > 0; --n) CCriticalSection::Leave();
}

void CCriticalSection::LeaveAll()
{
    for (int n = m_EnterCount; n > 0; --n) Leave();
}

int CCriticalSection::GetEnterCount() { return m_EnterCount; }

CCriticalLock::CCriticalLock(ILock* lock) : m_Lock(lock)
{
    if (m_Lock) m_Lock->Enter();
    m_EnterCount = 1;
}

void CCriticalLock::Enter()
{
    if (m_Lock) m_Lock->Enter();
    ++m_EnterCount;
}

void CCriticalLock::Leave()
{
    if (--m_EnterCount < 0) {
        m_EnterCount = 0;
        LogDiagnostic("CCriticalLock::Leave() EnterされていないのにLeaveされようとしました");
        return;
    }
    if (m_Lock) m_Lock->Leave();
}

CCriticalLock::~CCriticalLock()
{
    for (int n = m_EnterCount; n > 0; --n) CCriticalLock::Leave();
}

void CCriticalLock::LeaveAll()
{
    for (int n = m_EnterCount; n > 0; --n) Leave();
}

namespace {
alignas(CCriticalSection) unsigned char g_SingletonLockStorage[sizeof(CCriticalSection)];

CCriticalSection* SingletonLockObject() { return std::launder(reinterpret_cast<CCriticalSection*>(g_SingletonLockStorage)); }
void DestroySingletonLock() { SingletonLockObject()->~CCriticalSection(); }
}  // namespace

CCriticalSection* GetSingletonLock()
{
    // Thread-safe static initialisation on top of the start-up rule: the first call builds the lock
    // and registers its destruction before any singleton registers its own.
    static CCriticalSection* const lock = [] {
        auto* built = new (g_SingletonLockStorage) CCriticalSection;
        // Handlers run in reverse order of registration, so singletons registered later are
        // destroyed while this lock still exists.
        std::atexit(&DestroySingletonLock);
        return built;
    }();
    return lock;
}
