// The window a new surface belongs to: the calling thread's application window.
#pragma once

#include "platform/types.h"

HWND GetDefaultSurfaceOwner();
