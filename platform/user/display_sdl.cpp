// Display modes: recorded and reported; full screen is SDL's desktop full screen (see display.h).
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/user/display.h"
#include "platform/user/user_state_sdl.h"

namespace platform::user {
namespace {

// The size, bpp and hertz count only while changed is true; after a return to the desktop's mode
// they keep stale values that the queries below skip.
struct DisplayState {
    bool changed = false;
    int width = 0;
    int height = 0;
    int bpp = 32;
    int hertz = 60;
    int desktopHertz = 60;
    int desktopBpp = 0;  // 0 until read from the environment
};

// Created on first use and not deleted, so it stays valid for threads still running at exit.
DisplayState& D()
{
    static DisplayState* state = new DisplayState;
    return *state;
}

// Reads the environment once and caches the depth. The callers in this file hold StateLock, which
// protects the cache.
int DesktopBpp()
{
    DisplayState& d = D();
    if (d.desktopBpp == 0) {
        d.desktopBpp = 32;
        if (const char* value = std::getenv("ZANTORIE_DESKTOP_BPP"); value != nullptr && value[0] != '\0') {
            // A bad depth would run every test at 32 bits unnoticed: the run ends at once with 2
            // (_Exit: other threads may be running).
            bool known = false;
            // The match is on the exact text, so "016" is refused just as "8" is, and atoi below
            // sees nothing but a known number.
            for (const char* depth : {"15", "16", "24", "32"}) known = known || std::strcmp(value, depth) == 0;
            if (!known) {
                std::fprintf(stderr, "ZANTORIE_DESKTOP_BPP: '%s' is not 15, 16, 24 or 32\n", value);
                std::fflush(nullptr);
                std::_Exit(2);
            }
            d.desktopBpp = std::atoi(value);
        }
    }
    return d.desktopBpp;
}

bool ValidDepth(DWORD bpp) { return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32; }
// The values are unsigned, so a negative size stored in a DWORD becomes huge and fails the upper
// limit. What passes also fits in an int.
bool ValidSize(DWORD width, DWORD height) { return width >= 320 && height >= 200 && width <= 16384 && height <= 16384; }

// A record naming none of these, for instance DM_DISPLAYFLAGS alone, is treated like a null mode.
constexpr DWORD ModeFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;

}  // namespace

// Both are 0 until a mode is first set, and they take no lock themselves.
int DisplayModeWidth() { return D().width; }
int DisplayModeHeight() { return D().height; }

void SetDisplayRefreshRateFromDesktop(int hertz)
{
    // SDL gives 0 for an unknown rate; the earlier value, 60 at first, then stays.
    if (hertz > 0) D().desktopHertz = hertz;
}

}  // namespace platform::user

using namespace platform::user;

LONG ChangeDisplaySettingsA(LPDEVMODEA mode, DWORD flags)
{
    // Testing and storing contradict each other, so the pair (3) is refused, while CDS_TEST with
    // CDS_FULLSCREEN (6) passes.
    if ((flags & ~(CDS_TEST | CDS_FULLSCREEN | CDS_UPDATEREGISTRY)) != 0 || ((flags & CDS_TEST) && (flags & CDS_UPDATEREGISTRY))) {
        return DISP_CHANGE_BADFLAGS;
    }
    Guard g(StateLock());
    DisplayState& d = D();
    if (mode == nullptr || (mode->dmFields & ModeFields) == 0) {
        if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
        // Windows are marked for syncing just when a mode was really in force, so repeated resets
        // cost nothing.
        if (d.changed) {
            d.changed = false;
            MarkAllForSync();
        }
        return DISP_CHANGE_SUCCESSFUL;
    }
    // The record must reach past dmDisplayFrequency, the last field read here. That is 124 bytes,
    // so a shorter record without the later fields is accepted.
    if (mode->dmSize < offsetof(DEVMODEA, dmICMMethod)) return DISP_CHANGE_BADPARAM;
    int desktopWidth = 0;
    int desktopHeight = 0;
    DesktopSize(&desktopWidth, &desktopHeight);
    // The current mode is the starting point: with 800x600 at 16 bits in force, a record naming
    // just a depth of 32 gives 800x600 at 32 bits.
    DWORD bpp = d.changed ? static_cast<DWORD>(d.bpp) : static_cast<DWORD>(DesktopBpp());
    DWORD width = d.changed ? static_cast<DWORD>(d.width) : static_cast<DWORD>(desktopWidth);
    DWORD height = d.changed ? static_cast<DWORD>(d.height) : static_cast<DWORD>(desktopHeight);
    DWORD hertz = d.changed ? static_cast<DWORD>(d.hertz) : static_cast<DWORD>(d.desktopHertz);
    if (mode->dmFields & DM_BITSPERPEL) bpp = mode->dmBitsPerPel;
    if (mode->dmFields & DM_PELSWIDTH) width = mode->dmPelsWidth;
    if (mode->dmFields & DM_PELSHEIGHT) height = mode->dmPelsHeight;
    // In Windows 0 and 1 stand for the hardware's default rate, so they leave the rate as it was.
    if ((mode->dmFields & DM_DISPLAYFREQUENCY) && mode->dmDisplayFrequency > 1) hertz = mode->dmDisplayFrequency;
    // The merged mode is checked before anything is stored, so a refused mode leaves the current
    // one untouched.
    if (!ValidDepth(bpp) || !ValidSize(width, height)) return DISP_CHANGE_BADMODE;
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    d.changed = true;
    d.bpp = static_cast<int>(bpp);
    d.width = static_cast<int>(width);
    d.height = static_cast<int>(height);
    d.hertz = static_cast<int>(hertz);
    MarkAllForSync();
    return DISP_CHANGE_SUCCESSFUL;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, LPDEVMODEA mode)
{
    if (mode == nullptr) return FALSE;
    Guard g(StateLock());
    DisplayState& d = D();
    const bool current = (modeNumber == ENUM_CURRENT_SETTINGS);
    if (!current && modeNumber != ENUM_REGISTRY_SETTINGS && modeNumber != 0) return FALSE;
    int desktopWidth = 0;
    int desktopHeight = 0;
    DesktopSize(&desktopWidth, &desktopHeight);
    // dmDriverExtra belongs to the caller, so it is carried over the clearing of the record.
    const WORD driverExtra = mode->dmDriverExtra;
    std::memset(mode, 0, sizeof(DEVMODEA));
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmDriverExtra = driverExtra;
    mode->dmFields = ModeFields;
    // The registry settings and mode 0 report the desktop's own values even while another mode is
    // in force.
    const bool changed = current && d.changed;
    mode->dmBitsPerPel = static_cast<DWORD>(changed ? d.bpp : DesktopBpp());
    mode->dmPelsWidth = static_cast<DWORD>(changed ? d.width : desktopWidth);
    mode->dmPelsHeight = static_cast<DWORD>(changed ? d.height : desktopHeight);
    mode->dmDisplayFrequency = static_cast<DWORD>(changed ? d.hertz : d.desktopHertz);
    return TRUE;
}

namespace platform {

int GetDisplayBitsPerPixel()
{
    Guard g(StateLock());
    return D().changed ? D().bpp : DesktopBpp();
}

int GetDisplayRefreshRate()
{
    Guard g(StateLock());
    // DesktopSize refreshes desktopHertz as a side effect, so it has to run before the rate is
    // read.
    if (!D().changed) {
        int w = 0;
        int h = 0;
        DesktopSize(&w, &h);  // reads the refresh rate with the size
    }
    return D().changed ? D().hertz : D().desktopHertz;
}

bool IsDisplayModeChanged()
{
    Guard g(StateLock());
    return D().changed;
}

}  // namespace platform
