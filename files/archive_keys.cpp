/*
 * Reads the two archive constants from the environment, with the built-in defaults as fallback.
 * Each getter resolves its setting through FromSetting on its first call and keeps it in a
 * function static, so later changes to the environment have no effect. ParseArchiveSetting does
 * the strict number check; a rejected text is logged and the default used.
 */
#include "files/archive_keys.h"

#include <cstdlib>

#include "platform/kernel/log.h"

namespace {

DWORD FromSetting(const char* name, DWORD fallback, DWORD maximum)
{
    const char* text = std::getenv(name);
    if (text == nullptr || text[0] == '\0') return fallback;
    DWORD value = 0;
    if (!ParseArchiveSetting(text, maximum, value)) {
        LogDiagnostic("GetArchiveSetting() %s の値 \"%s\" は無視します", name, text);
        return fallback;
    }
    return value;
}

}  // namespace

bool ParseArchiveSetting(const char* text, DWORD maximum, DWORD& value)
{
    if (text == nullptr) return false;
    int base = 10;
    const char* digits = text;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        digits = text + 2;
    }
    // A bare "0x" has no digits left and is refused here.
    if (digits[0] == '\0') return false;
    ULONGLONG result = 0;
    for (const char* p = digits; *p != '\0'; ++p) {
        int digit;
        if (*p >= '0' && *p <= '9') {
            digit = *p - '0';
        } else if (base == 16 && *p >= 'a' && *p <= 'f') {
            digit = *p - 'a' + 10;
        } else if (base == 16 && *p >= 'A' && *p <= 'F') {
            digit = *p - 'A' + 10;
        } else {
            return false;
        }
        // Checking after each digit keeps result within 32 bits before the next multiplication, so
        // 64 bits cannot overflow. With maximum 255, "300" goes 3, 30, 300 and fails.
        result = result * static_cast<ULONGLONG>(base) + static_cast<ULONGLONG>(digit);
        if (result > maximum) return false;
    }
    value = static_cast<DWORD>(result);
    return true;
}

BYTE GetPakScrambleKey()
{
    static const BYTE key = static_cast<BYTE>(FromSetting("ZANTORIE_PAK_KEY", kDefaultPakScrambleKey, 0xFF));
    return key;
}

DWORD GetDatEntryMask()
{
    static const DWORD mask = FromSetting("ZANTORIE_DAT_MASK", kDefaultDatEntryMask, 0xFFFFFFFF);
    return mask;
}
