// The renderer base class, its input pin, media types and the renderer lock.
#include <cstdlib>
#include <cstring>
#include <cwchar>


#include "platform/dshow/dshow.h"

// ---- media types ----

CMediaType::CMediaType() : AM_MEDIA_TYPE{} {}

// The struct starts zeroed because _Assign keeps the old pbFormat and SetFormat frees it; an unset
// pointer there would be passed to free.
CMediaType::CMediaType(const AM_MEDIA_TYPE& type) : AM_MEDIA_TYPE{} { _Assign(type); }

CMediaType::CMediaType(const CMediaType& other) : AM_MEDIA_TYPE{} { _Assign(other); }

CMediaType& CMediaType::operator=(const CMediaType& other)
{
    if (this != &other) _Assign(other);
    return *this;
}

CMediaType::~CMediaType() { std::free(pbFormat); }

// The new block is filled before the old one is freed, so a failed allocation leaves the type as
// it was, and format may point into the present block. A null format with a length gives a zeroed
// block; length 0 leaves no block at all.
bool CMediaType::SetFormat(const BYTE* format, ULONG length)
{
    BYTE* copy = nullptr;
    if (length > 0) {
        copy = static_cast<BYTE*>(std::malloc(length));
        if (copy == nullptr) return false;
        if (format != nullptr) {
            std::memcpy(copy, format, length);
        } else {
            std::memset(copy, 0, length);
        }
    }
    std::free(pbFormat);
    pbFormat = copy;
    cbFormat = length;
    return true;
}

void CMediaType::_Assign(const AM_MEDIA_TYPE& type)
{
    // Copying the struct overwrites pbFormat with the other type's pointer. Our own is put back
    // afterwards, so that SetFormat frees our block and not theirs.
    BYTE* const keep = pbFormat;
    const ULONG keepLength = cbFormat;
    static_cast<AM_MEDIA_TYPE&>(*this) = type;
    pUnk = nullptr;  // never shared here
    pbFormat = keep;
    cbFormat = keepLength;
    // A null pbFormat counts as empty whatever cbFormat says. When memory runs out the old block
    // is dropped too, so the new GUIDs are never paired with the previous type's format.
    if (!SetFormat(type.pbFormat, type.pbFormat != nullptr ? type.cbFormat : 0)) {
        std::free(pbFormat);
        pbFormat = nullptr;
        cbFormat = 0;
    }
}

// ---- locks ----

CCritSec::CCritSec() { InitializeCriticalSection(&m_Section); }
CCritSec::~CCritSec() { DeleteCriticalSection(&m_Section); }
// The owning thread may enter again, so a CheckMediaType called under m_InterfaceLock can itself
// call IsConnected or GetConnectionType. Each entry needs its own Unlock.
void CCritSec::Lock() { EnterCriticalSection(&m_Section); }
void CCritSec::Unlock() { LeaveCriticalSection(&m_Section); }

// ---- the input pin ----

namespace platform::dshow_detail {

// The renderer's pin "In"; its references are the filter's.
class CRendererPin final : public IPin {
public:
    // The filter is held without a reference: it owns the pin and deletes it in its destructor, so
    // a counted pointer would keep both alive for ever.
    explicit CRendererPin(CBaseVideoRenderer* filter) : m_Filter(filter) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (object == nullptr) return E_POINTER;
        if (iid == IID_IPin || iid == IID_IUnknown) {
            *object = static_cast<IPin*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_Filter->AddRef(); }
    ULONG Release() override { return m_Filter->Release(); }

    HRESULT ConnectedTo(IPin** pin) override
    {
        if (pin == nullptr) return E_POINTER;
        // The peer is read and referenced under one lock; otherwise BreakConnection could release
        // it between the two steps.
        CAutoLock lock(&m_Filter->m_InterfaceLock);
        *pin = m_Filter->m_Peer;
        if (*pin == nullptr) return VFW_E_NOT_CONNECTED;
        (*pin)->AddRef();
        return S_OK;
    }
    HRESULT QueryDirection(PIN_DIRECTION* direction) override
    {
        if (direction == nullptr) return E_POINTER;
        *direction = PINDIR_INPUT;
        return S_OK;
    }
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override
    {
        if (type == nullptr) return E_POINTER;
        const CMediaType copy(*type);
        // Only S_OK accepts. Another success code, such as S_FALSE, is a refusal here as in
        // ReceiveConnection.
        return m_Filter->CheckMediaType(&copy) == S_OK ? S_OK : S_FALSE;
    }

private:
    CBaseVideoRenderer* m_Filter;
};

}  // namespace platform::dshow_detail

// ---- the renderer ----

CBaseVideoRenderer::CBaseVideoRenderer(REFCLSID clsid, LPCSTR name, IUnknown* outer, HRESULT* result)
    : m_Name(name != nullptr ? name : ""), m_ClassId(clsid), m_Pin(new platform::dshow_detail::CRendererPin(this))
{
    // The object is built fully in either case; the creator learns of a refused outer object only
    // through *result.
    if (result != nullptr) *result = outer != nullptr ? CLASS_E_NOAGGREGATION : S_OK;
}

CBaseVideoRenderer::~CBaseVideoRenderer()
{
    if (m_Peer != nullptr) m_Peer->Release();
    delete m_Pin;
}

void* CBaseVideoRenderer::FindInterface(REFIID iid)
{
    if (iid == IID_IBaseFilter) return static_cast<IBaseFilter*>(this);
    return CComObject::FindInterface(iid);
}

HRESULT CBaseVideoRenderer::SetMediaType(const CMediaType*) { return S_OK; }

HRESULT CBaseVideoRenderer::Stop()
{
    CAutoLock lock(&m_InterfaceLock);
    m_State = State_Stopped;
    return S_OK;
}

HRESULT CBaseVideoRenderer::Pause()
{
    CAutoLock lock(&m_InterfaceLock);
    m_State = State_Paused;
    return S_OK;
}

HRESULT CBaseVideoRenderer::Run(REFERENCE_TIME)
{
    CAutoLock lock(&m_InterfaceLock);
    m_State = State_Running;
    return S_OK;
}

HRESULT CBaseVideoRenderer::GetState(DWORD, FILTER_STATE* state)
{
    if (state == nullptr) return E_POINTER;
    CAutoLock lock(&m_InterfaceLock);
    *state = m_State;
    return S_OK;
}

HRESULT CBaseVideoRenderer::GetClassID(CLSID* clsid)
{
    if (clsid == nullptr) return E_POINTER;
    *clsid = m_ClassId;
    return S_OK;
}

HRESULT CBaseVideoRenderer::FindPin(LPCWSTR id, IPin** pin)
{
    if (id == nullptr || pin == nullptr) return E_POINTER;
    *pin = nullptr;
    if (std::wcscmp(id, L"In") != 0) return VFW_E_NOT_FOUND;
    *pin = m_Pin;
    m_Pin->AddRef();
    return S_OK;
}

HRESULT CBaseVideoRenderer::JoinFilterGraph(IFilterGraph* graph, LPCWSTR)
{
    // The pointer is stored uncounted, since the graph already holds a reference to the filter and
    // a second one back would form a cycle.
    CAutoLock lock(&m_InterfaceLock);
    m_Graph = graph;
    return S_OK;
}

bool CBaseVideoRenderer::IsConnected()
{
    CAutoLock lock(&m_InterfaceLock);
    return m_Peer != nullptr;
}

CMediaType CBaseVideoRenderer::GetConnectionType()
{
    CAutoLock lock(&m_InterfaceLock);
    return m_Type;
}

HRESULT CBaseVideoRenderer::ReceiveConnection(IPin* peer, const CMediaType& type)
{
    if (peer == nullptr) return E_POINTER;
    CAutoLock lock(&m_InterfaceLock);
    if (m_Peer != nullptr) return VFW_E_ALREADY_CONNECTED;
    if (CheckMediaType(&type) != S_OK) return VFW_E_TYPE_NOT_ACCEPTED;
    // SetMediaType runs before anything is stored, so a derived class that fails here leaves the
    // renderer unconnected and free for another attempt.
    const HRESULT hr = SetMediaType(&type);
    if (FAILED(hr)) return hr;
    m_Type = type;
    m_Peer = peer;
    m_Peer->AddRef();
    return S_OK;
}

HRESULT CBaseVideoRenderer::Receive(IMediaSample* sample)
{
    if (sample == nullptr) return E_POINTER;
    {
        CAutoLock lock(&m_InterfaceLock);
        if (m_Peer == nullptr || m_State == State_Stopped) return VFW_E_WRONG_STATE;
    }
    // The state check has released m_InterfaceLock by now, so Stop or GetConnectionType on another
    // thread need not wait while a picture is drawn. m_RendererLock keeps two samples from being
    // drawn at once.
    CAutoLock lock(&m_RendererLock);
    return DoRenderSample(sample);
}

void CBaseVideoRenderer::BreakConnection()
{
    IPin* peer = nullptr;
    {
        CAutoLock lock(&m_InterfaceLock);
        peer = m_Peer;
        m_Peer = nullptr;
        m_Type = CMediaType();
    }
    // The reference is given back outside the lock, because the last Release may destroy the
    // peer's filter and run its code.
    if (peer != nullptr) peer->Release();
}
