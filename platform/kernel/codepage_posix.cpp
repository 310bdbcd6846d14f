/*
 * Converts whole strings between GB18030 and UTF-8 through iconv; both public functions share one
 * routine and differ only in the order of the encoding names. ASCII-only text, the empty string
 * included, skips iconv because both encodings store those bytes alike. No state outlives a call,
 * since each conversion opens and closes its own descriptor.
 */
#include "platform/kernel/codepage.h"

#include <iconv.h>

#include <cerrno>

namespace platform {
namespace {

bool IsAscii(std::string_view text)
{
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

bool Convert(const char* to, const char* from, std::string_view in, std::string& out)
{
    out.clear();
    if (IsAscii(in)) {
        out.assign(in);
        return true;
    }
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    char buffer[256];
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    bool ok = true;
    // iconv moves src and srcLeft forward itself, so E2BIG only means that the buffer is full and
    // another pass goes on from there: 600 bytes of output take at least three passes.
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        result.append(buffer, static_cast<size_t>(dst - buffer));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            ok = false;  // invalid or truncated sequence
            break;
        }
    }
    if (ok) {
        // Flush any shift state (none for these encodings, but harmless).
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        if (iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) ok = false;
        result.append(buffer, static_cast<size_t>(dst - buffer));
    }
    iconv_close(cd);
    if (ok) out = std::move(result);
    return ok;
}

}  // namespace

bool CodePageToUtf8(std::string_view text, std::string& utf8) { return Convert("UTF-8", "GB18030", text, utf8); }
bool Utf8ToCodePage(std::string_view utf8, std::string& text) { return Convert("GB18030", "UTF-8", utf8, text); }

}  // namespace platform
