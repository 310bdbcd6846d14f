/*
 * Combines a per-thread count of COM initialisations with a process-wide table of class factories.
 * CoCreateInstance needs both: the calling thread must have a depth above zero and the class must
 * be in the table, where RegisterComClass puts it. The atomic counters only feed the test queries.
 */
#include "platform/com/com.h"

#include <map>
#include <mutex>

namespace {

thread_local unsigned t_InitializeDepth = 0;
std::atomic<bool> g_FailInitialize{false};
std::atomic<unsigned> g_Initializations{0};
std::atomic<unsigned> g_Uninitializations{0};

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof(GUID)) < 0; }
};

struct ClassTable {
    std::mutex lock;
    std::map<GUID, platform::ComClassFactory, GuidLess> factories;
};

// The table is never deleted, so code running in static destructors can still reach it.
ClassTable& Classes()
{
    // Components register from their own initialisers, possibly before this file's statics exist.
    static ClassTable* const table = new ClassTable;
    return *table;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved)
{
    if (reserved != nullptr) return E_INVALIDARG;
    if (g_FailInitialize.load()) return E_FAIL;
    // The old depth decides: the first call sees 0, makes it 1 and is counted; a second sees 1,
    // makes it 2 and answers S_FALSE.
    if (t_InitializeDepth++ > 0) return S_FALSE;
    g_Initializations.fetch_add(1);
    return S_OK;
}

void CoUninitialize()
{
    // An unmatched call is ignored; decrementing would wrap the unsigned depth.
    if (t_InitializeDepth == 0) return;
    if (--t_InitializeDepth == 0) g_Uninitializations.fetch_add(1);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object)
{
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    if (t_InitializeDepth == 0) return CO_E_NOTINITIALIZED;
    if ((context & CLSCTX_INPROC_SERVER) == 0) return REGDB_E_CLASSNOTREG;
    platform::ComClassFactory factory = nullptr;
    {
        // The factory is only copied under the lock and called after its release, so it may itself
        // create or register classes without blocking on this mutex.
        ClassTable& table = Classes();
        std::lock_guard<std::mutex> lock(table.lock);
        auto it = table.factories.find(clsid);
        if (it != table.factories.end()) factory = it->second;
    }
    if (factory == nullptr) return REGDB_E_CLASSNOTREG;
    const HRESULT result = factory(iid, object);
    if (FAILED(result)) *object = nullptr;
    return result;
}

namespace platform {

void RegisterComClass(REFCLSID clsid, ComClassFactory factory)
{
    ClassTable& table = Classes();
    std::lock_guard<std::mutex> lock(table.lock);
    if (factory)
        table.factories[clsid] = factory;
    else
        table.factories.erase(clsid);
}

unsigned GetComInitializeDepth() { return t_InitializeDepth; }

}  // namespace platform

namespace platform::test {
void SetCoInitializeFailure(bool fail) { g_FailInitialize.store(fail); }
unsigned GetComInitializations() { return g_Initializations.load(); }
unsigned GetComUninitializations() { return g_Uninitializations.load(); }
}  // namespace platform::test
