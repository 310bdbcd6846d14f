// The two constants of the archive formats, each defined here once and shared by every reader and
// writer: the scramble constant of compressed blocks (.pak members and save files) and the mask of
// .dat archive entries. The settings ZANTORIE_PAK_KEY (0 to 255) and ZANTORIE_DAT_MASK (32 bits),
// in decimal or 0x hex, replace them so that data made with other values can be read; a setting
// that is not such a number is ignored.
#pragma once

#include "platform/types.h"

inline constexpr BYTE kDefaultPakScrambleKey = 0x5A;
inline constexpr DWORD kDefaultDatEntryMask = 0x9C3A5E71;

// Read once per process.
BYTE GetPakScrambleKey();
DWORD GetDatEntryMask();

// Parses a setting: decimal or 0x hex, at most maximum; false for anything else.
bool ParseArchiveSetting(const char* text, DWORD maximum, DWORD& value);
