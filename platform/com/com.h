// The COM subset: interface and class identities, IUnknown with COM reference counting, per-thread
// initialisation, and CoCreateInstance over the classes this layer provides itself (components such
// as ddraw and dshow register theirs with platform::RegisterComClass).
#pragma once

#include <atomic>
#include <cstring>

#include "platform/types.h"

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool operator!=(REFGUID a, REFGUID b) { return !(a == b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

class IUnknown {
public:
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects go away through Release
};

// S_OK on the thread's first call, S_FALSE on later ones (each is counted and needs its own
// CoUninitialize). The reserved argument must be null.
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// Makes an object of a class registered with platform::RegisterComClass. Only CLSCTX_INPROC_SERVER
// classes exist; aggregation is not supported; the calling thread must have initialised COM.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

namespace platform {

// Makes a new object of the class and answers its interface iid in *object (with one reference).
using ComClassFactory = HRESULT (*)(REFIID iid, void** object);

// Registers (or, with a null factory, removes) a class of this layer for CoCreateInstance.
void RegisterComClass(REFCLSID clsid, ComClassFactory factory);

// The calling thread's count of CoInitialize calls not yet undone.
unsigned GetComInitializeDepth();

// Reference counting for objects of this layer: derive from CComObject<YourInterface> and answer
// further interfaces from FindInterface. Objects start with one reference and delete themselves when
// the last is released.
template <class Interface>
class CComObject : public Interface {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        *object = FindInterface(iid);
        if (*object == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_References.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override
    {
        const ULONG left = m_References.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    CComObject() = default;
    virtual ~CComObject() = default;
    // The object as interface iid, or null; IUnknown is always answered.
    virtual void* FindInterface(REFIID iid)
    {
        if (iid == IID_IUnknown) return static_cast<IUnknown*>(this);
        return nullptr;
    }

private:
    std::atomic<ULONG> m_References{1};
};

}  // namespace platform

namespace platform::test {
// While set, CoInitialize fails with E_FAIL and counts nothing.
void SetCoInitializeFailure(bool fail);
// How many times COM was really initialised (a thread's first CoInitialize) and uninitialised (its
// last CoUninitialize), over all threads.
unsigned GetComInitializations();
unsigned GetComUninitializations();
}  // namespace platform::test
