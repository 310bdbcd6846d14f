// Code-page converters of the text engine over iconv. Each code page gets one table, built a row
// at a time the first time a lead byte of that row is met: 190-odd iconv calls once, then every
// character of every string is a table lookup.
#include <iconv.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/gdi/font_engine.h"

namespace platform::gdi {

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0: return 1252;    // ANSI
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 136: return 950;   // Big5
    default: return 936;    // GB2312, and the system's own code page for the default set
    }
}

const char* LanguageOfCharset(int charset)
{
    switch (charset) {
    case 0: return "en";
    case 128: return "ja";
    case 129: return "ko";
    case 136: return "zh-tw";
    default: return "zh-cn";
    }
}

namespace {

class CCodePageTable {
public:
    explicit CCodePageTable(int codePage) : m_CodePage(codePage)
    {
        char name[16];
        std::snprintf(name, sizeof name, "CP%d", codePage);
        m_Converter = iconv_open("UTF-32LE", name);
        for (int b = 0; b < 256; ++b) m_Single[b] = IsLead(static_cast<unsigned char>(b)) ? 0 : Convert(b, -1);
    }
    ~CCodePageTable()
    {
        if (m_Converter != reinterpret_cast<iconv_t>(-1)) iconv_close(m_Converter);
    }

    bool IsLead(unsigned char b) const
    {
        switch (m_CodePage) {
        case 1252: return false;
        case 932: return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        default: return b >= 0x81 && b <= 0xFE;
        }
    }

    std::uint32_t Single(unsigned char b) const { return m_Single[b]; }

    std::uint32_t Double(unsigned char lead, unsigned char trail)
    {
        std::unique_ptr<std::uint32_t[]>& row = m_Rows[lead];
        if (!row) {
            row = std::make_unique<std::uint32_t[]>(256);
            for (int t = 0; t < 256; ++t) row[t] = t < 0x40 ? 0 : Convert(lead, t);
        }
        return row[trail];
    }

private:
    // One sequence (trail < 0 for a single byte) to its code point; 0 when unmapped.
    std::uint32_t Convert(int first, int trail)
    {
        if (first < 0x80 && trail < 0) return static_cast<std::uint32_t>(first);
        if (m_Converter == reinterpret_cast<iconv_t>(-1)) return 0;
        char in[2] = {static_cast<char>(first), static_cast<char>(trail)};
        std::uint32_t out[2] = {0, 0};
        char* src = in;
        size_t srcLeft = trail < 0 ? 1 : 2;
        char* dst = reinterpret_cast<char*>(out);
        size_t dstLeft = sizeof out;
        iconv(m_Converter, nullptr, nullptr, nullptr, nullptr);
        const size_t r = iconv(m_Converter, &src, &srcLeft, &dst, &dstLeft);
        if (r == static_cast<size_t>(-1) || srcLeft != 0 || dstLeft != sizeof out - 4) return 0;
        return out[0];
    }

    int m_CodePage;
    iconv_t m_Converter;
    std::array<std::uint32_t, 256> m_Single{};
    std::array<std::unique_ptr<std::uint32_t[]>, 256> m_Rows{};
};

std::mutex& TableLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

CCodePageTable& TableOf(int codePage)
{
    // Built on first use and kept for the life of the process (never destroyed, so text drawn from
    // static destructors still converts).
    static CCodePageTable* tables[5] = {};
    const int slot = codePage == 932 ? 0 : codePage == 949 ? 1 : codePage == 950 ? 2 : codePage == 1252 ? 3 : 4;
    if (tables[slot] == nullptr) tables[slot] = new CCodePageTable(slot == 4 ? 936 : codePage);
    return *tables[slot];
}

}  // namespace

int DecodeCharacter(int codePage, const char* text, size_t length, std::uint32_t* codePoint)
{
    *codePoint = 0;
    if (length == 0) return 0;
    const auto first = static_cast<unsigned char>(text[0]);
    std::lock_guard lock(TableLock());
    CCodePageTable& table = TableOf(codePage);
    if (!table.IsLead(first)) {
        *codePoint = table.Single(first);
        return 1;
    }
    if (length < 2) return 0;
    *codePoint = table.Double(first, static_cast<unsigned char>(text[1]));
    return 2;
}

std::string CodePageStringToUtf8(int codePage, std::string_view text)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        std::uint32_t c;
        const int n = DecodeCharacter(codePage, text.data() + i, text.size() - i, &c);
        if (n == 0) break;
        i += static_cast<size_t>(n);
        if (c == 0) c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace platform::gdi
