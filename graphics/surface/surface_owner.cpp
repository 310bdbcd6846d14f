/*
 * Passes requests for a window, a device registration or a client size on to the application
 * manager and Win32, keeping no state of its own.
 */
#include "graphics/surface/surface_owner.h"

#include "graphics/surface/direct3d8.h"
#include "platform/user/window.h"
#include "runtime/app_manager.h"

HWND GetDefaultSurfaceOwner() { return CAppManager::GetHWnd(); }

void RegisterDirect3D(CDirect3D8* direct3D)
{
    // The runtime reads a device from its object through this layer.
    CAppManager::SetDirect3DDeviceGetter([](CDirect3D8* d) { return d != nullptr ? d->GetDevice() : nullptr; });
    CAppManager::SetDirect3D(direct3D, nullptr);
}

void UnregisterDirect3D(CDirect3D8* direct3D) { CAppManager::RemoveDirect3D(direct3D); }

void GetWindowClientSize(HWND window, int* width, int* height)
{
    // The zeros stand if GetClientRect fails, which gives a size of 0 by 0.
    RECT client{0, 0, 0, 0};
    GetClientRect(window, &client);
    *width = client.right - client.left;
    *height = client.bottom - client.top;
}
