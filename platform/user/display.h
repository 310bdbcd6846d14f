// Display modes. There is no real mode change: a mode that ChangeDisplaySettingsA sets becomes the
// screen the window system reports (its size for the system metrics, its depth for the desktop's
// bits per pixel), and a pop-up window covering it is shown in SDL's desktop full screen with its
// picture scaled and letterboxed. The desktop's own depth is 32 bits per pixel unless
// ZANTORIE_DESKTOP_BPP says 15, 16, 24 or 32; the window's framebuffer is 32-bit whatever is
// reported, so every depth runs end to end.
#pragma once

#include "platform/types.h"

struct DEVMODEA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    union {
        struct {
            short dmOrientation;
            short dmPaperSize;
            short dmPaperLength;
            short dmPaperWidth;
            short dmScale;
            short dmCopies;
            short dmDefaultSource;
            short dmPrintQuality;
        } printer;
        struct {
            POINT dmPosition;
            DWORD dmDisplayOrientation;
            DWORD dmDisplayFixedOutput;
        } display;
    } u1;
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    union {
        DWORD dmDisplayFlags;
        DWORD dmNup;
    } u2;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
};
static_assert(sizeof(DEVMODEA) == 156, "the display-mode record keeps its size");
using LPDEVMODEA = DEVMODEA*;

inline constexpr DWORD DM_BITSPERPEL = 0x00040000;
inline constexpr DWORD DM_PELSWIDTH = 0x00080000;
inline constexpr DWORD DM_PELSHEIGHT = 0x00100000;
inline constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
inline constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

inline constexpr DWORD CDS_UPDATEREGISTRY = 0x00000001;
inline constexpr DWORD CDS_TEST = 0x00000002;
inline constexpr DWORD CDS_FULLSCREEN = 0x00000004;

inline constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
inline constexpr LONG DISP_CHANGE_RESTART = 1;
inline constexpr LONG DISP_CHANGE_FAILED = -1;
inline constexpr LONG DISP_CHANGE_BADMODE = -2;
inline constexpr LONG DISP_CHANGE_NOTUPDATED = -3;
inline constexpr LONG DISP_CHANGE_BADFLAGS = -4;
inline constexpr LONG DISP_CHANGE_BADPARAM = -5;

// A null mode (or one naming no field) goes back to the desktop's own mode. A mode may name the
// depth (15, 16, 24 or 32), the size (from 320x200 to 16384x16384) and the refresh rate (any);
// fields it does not name keep the current values. CDS_TEST only checks. DISP_CHANGE_BADMODE for
// another depth or size, DISP_CHANGE_BADFLAGS for other flags, DISP_CHANGE_BADPARAM for a record
// whose dmSize is too small.
LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags);

// ENUM_CURRENT_SETTINGS: the mode now; ENUM_REGISTRY_SETTINGS or 0: the desktop's own; every
// other number is past the end (FALSE).
inline constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFF;
inline constexpr DWORD ENUM_REGISTRY_SETTINGS = 0xFFFFFFFE;
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, LPDEVMODEA mode);

namespace platform {

// What the screen's device context reports: the depth and the refresh rate of the current mode.
int GetDisplayBitsPerPixel();
int GetDisplayRefreshRate();
// True while a mode set by ChangeDisplaySettingsA is in force.
bool IsDisplayModeChanged();

}  // namespace platform
