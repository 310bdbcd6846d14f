#include "graphics/surface/surface_owner.h"

HWND GetDefaultSurfaceOwner() { return nullptr; }
void RegisterDirect3D(CDirect3D8*) {}
void UnregisterDirect3D(CDirect3D8*) {}
void GetWindowClientSize(HWND, int* width, int* height)
{
    *width = 0;
    *height = 0;
}
