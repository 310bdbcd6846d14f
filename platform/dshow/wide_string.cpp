// Wide strings over UTF-8: the game's code page goes through the kernel's UTF-8 conversion.
#include "platform/dshow/wide_string.h"

#include <cstring>
#include <string_view>

#include "platform/kernel/codepage.h"

namespace {

// Converts between wide strings and the game's code page or UTF-8, with UTF-8 as the middle step
// both ways. Each function builds the whole result first and copies it out only if it fits, so a
// failure leaves the caller's buffer untouched. Code pages other than CP_UTF8 and CP_ACP are
// refused.
bool ToUtf8(UINT codePage, std::string_view text, std::string& utf8)
{
    if (codePage == CP_UTF8) {
        utf8.assign(text);
        return true;
    }
    return codePage == CP_ACP && platform::CodePageToUtf8(text, utf8);
}

bool FromUtf8(UINT codePage, const std::string& utf8, std::string& text)
{
    if (codePage == CP_UTF8) {
        text = utf8;
        return true;
    }
    return codePage == CP_ACP && platform::Utf8ToCodePage(utf8, text);
}

// Strict UTF-8 to code points: no overlong forms, no surrogates, nothing above U+10FFFF.
bool DecodeUtf8(const std::string& utf8, std::wstring& wide)
{
    wide.clear();
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        unsigned c = *p++;
        int more = 0;
        unsigned minimum = 0;
        if (c < 0x80) {
        } else if ((c & 0xE0) == 0xC0) {
            // The lead byte keeps its payload bits, and each further byte adds six: C3 A9 gives 3,
            // then 3 << 6 | 0x29 = 0xE9.
            c &= 0x1F, more = 1, minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            c &= 0x0F, more = 2, minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            c &= 0x07, more = 3, minimum = 0x10000;
        } else {
            return false;
        }
        // Catches a sequence cut off at the end before its missing bytes are read.
        if (end - p < more) return false;
        for (int i = 0; i < more; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            c = c << 6 | (p[i] & 0x3F);
        }
        p += more;
        // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        wide.push_back(static_cast<WCHAR>(c));
    }
    return true;
}

// Each WCHAR is taken as one whole code point, so surrogates are refused rather than paired.
// U+20AC becomes E2 82 AC. On failure utf8 may hold the part already encoded.
bool EncodeUtf8(const WCHAR* wide, std::size_t n, std::string& utf8)
{
    utf8.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<std::uint32_t>(wide[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        if (c < 0x80) {
            utf8.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | c >> 6));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | c >> 12));
            utf8.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8.push_back(static_cast<char>(0xF0 | c >> 18));
            utf8.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return true;
}

}  // namespace

// A length of -1 means terminated text, and the terminator is then converted and counted: "abc"
// gives 4 with -1 but 3 with a length of 3. An explicit length adds none.
int MultiByteToWideChar(UINT codePage, DWORD, LPCSTR text, int bytes, LPWSTR wide, int wideChars)
{
    if (text == nullptr || bytes == 0 || bytes < -1 || wideChars < 0) return 0;
    const bool terminated = bytes == -1;
    const std::string_view source(text, terminated ? std::strlen(text) : static_cast<std::size_t>(bytes));
    std::string utf8;
    std::wstring result;
    if (!ToUtf8(codePage, source, utf8) || !DecodeUtf8(utf8, result)) return 0;
    if (terminated) result.push_back(L'\0');
    const int needed = static_cast<int>(result.size());
    // A size of 0 asks only for the length needed, and wide may then be null.
    if (wideChars == 0) return needed;
    if (wide == nullptr || needed > wideChars) return 0;
    std::memcpy(wide, result.data(), result.size() * sizeof(WCHAR));
    return needed;
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR wide, int wideChars, LPSTR text, int bytes, LPCSTR,
                        BOOL* usedDefaultChar)
{
    // Set before the checks, so it is FALSE on failure too.
    if (usedDefaultChar != nullptr) *usedDefaultChar = FALSE;
    if (wide == nullptr || wideChars == 0 || wideChars < -1 || bytes < 0) return 0;
    const bool terminated = wideChars == -1;
    const std::size_t n = terminated ? std::wcslen(wide) : static_cast<std::size_t>(wideChars);
    std::string utf8, result;
    if (!EncodeUtf8(wide, n, utf8) || !FromUtf8(codePage, utf8, result)) return 0;
    if (terminated) result.push_back('\0');
    // Counts bytes, not characters: U+00E9 as terminated UTF-8 needs 3.
    const int needed = static_cast<int>(result.size());
    if (bytes == 0) return needed;
    if (text == nullptr || needed > bytes) return 0;
    std::memcpy(text, result.data(), result.size());
    return needed;
}

namespace platform {

// Fails on null or on a wide string that is no valid sequence of code points; in both cases text
// is not touched.
bool WideToCodePage(LPCWSTR wide, std::string& text)
{
    if (wide == nullptr) return false;
    std::string utf8;
    return EncodeUtf8(wide, std::wcslen(wide), utf8) && Utf8ToCodePage(utf8, text);
}

}  // namespace platform
