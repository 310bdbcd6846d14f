/*
 * Answers whether the optional packs can be opened by loading each one once and keeping the result
 * in a file-wide record, which Found fills on first use and ResetContentTests clears.
 */
#include "game/content_tests.h"

#include <string>

#include "files/file.h"

namespace {

struct Probe {
    const char* name;
    bool pending = true;
    bool found = false;
};

Probe g_CfgPack{"cfg.pak"};
Probe g_AnimePart{"pt\\anm_part"};
Probe g_AnimeFull{"pt\\anm_full"};

// Whether the file can be opened, looked for once and never on a CD-ROM drive.
bool Found(Probe& probe)
{
    if (probe.pending) {
        probe.pending = false;
        // The exchange turns the drive fallback off and returns the old setting, which is put back
        // after the load so that other loads keep it.
        const bool fallback = g_CdRomFallback.exchange(false);
        CFile file;
        probe.found = file.Load(probe.name);
        g_CdRomFallback = fallback;
    }
    return probe.found;
}

}  // namespace

bool IsCfgPackMissing() { return !Found(g_CfgPack); }

bool HasAnimePartPack() { return Found(g_AnimePart); }

bool HasAnimeFullPack()
{
    if (HasAnimePartPack() && !IsCfgPackMissing())
        return true;
    return Found(g_AnimeFull);
}

bool HasAnimePack() { return HasAnimeFullPack() || HasAnimePartPack(); }

void ResetContentTests()
{
    for (Probe* probe : {&g_CfgPack, &g_AnimePart, &g_AnimeFull}) {
        probe->pending = true;
        probe->found = false;
    }
}
