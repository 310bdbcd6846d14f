// What the surface layer asks of the application manager: the calling thread's application
// window (the owner of new surfaces) and the registration of the Direct3D device.
#pragma once

#include "platform/types.h"

class CDirect3D8;

HWND GetDefaultSurfaceOwner();
void RegisterDirect3D(CDirect3D8* direct3D);
void UnregisterDirect3D(CDirect3D8* direct3D);
// The window's client size (0, 0 for an unknown window).
void GetWindowClientSize(HWND window, int* width, int* height);
