// The layer's DirectShow classes for CoCreateInstance.
#include "platform/dshow/amstream.h"
#include "platform/dshow/dshow.h"

namespace platform::dshow_detail {
HRESULT CreateFilterGraph(REFIID iid, void** object);
HRESULT CreateMultiMediaStream(REFIID iid, void** object);
}  // namespace platform::dshow_detail

namespace platform {

void RegisterDirectShow()
{
    RegisterComClass(CLSID_FilterGraph, &dshow_detail::CreateFilterGraph);
    RegisterComClass(CLSID_AMMultiMediaStream, &dshow_detail::CreateMultiMediaStream);
}

}  // namespace platform
