#include "graphics/surface/surface_owner.h"

HWND GetDefaultSurfaceOwner() { return nullptr; }
