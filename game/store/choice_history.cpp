/*
 * Keeps a list of id and text pairs in memory and mirrors it to one file: construction loads it,
 * destruction writes it back. Add changes memory only, so a new entry reaches the file at the next
 * Save. Load and Save go through Decode and Encode, which work on plain bytes and need no object.
 * An empty path disables both.
 */
#include "game/store/choice_history.h"

#include <algorithm>
#include <cstring>

#include "game/store/store_file.h"

namespace {

// Each byte is widened before shifting, so a top byte of 0x80 or more never shifts into the sign
// of an int.
std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

CChoiceHistory::CChoiceHistory(const std::string& path) : m_Path(path) { Load(); }

CChoiceHistory::~CChoiceHistory() { Save(); }

void CChoiceHistory::Add(int id, const std::string& text)
{
    if (!Contains(id, text)) m_Entries.push_back({id, text});
}

bool CChoiceHistory::Contains(int id, const std::string& text) const
{
    return std::find(m_Entries.begin(), m_Entries.end(), Entry{id, text}) != m_Entries.end();
}

bool CChoiceHistory::Decode(const std::uint8_t* data, std::size_t size, std::vector<Entry>& entries)
{
    entries.clear();
    if (!data) return size == 0;
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t left = size - pos;
        if (left < 8) return false;
        const std::uint32_t length = ReadU32(data + pos + 4);
        // left is at least 8 here, so the subtraction cannot wrap. With 11 bytes left, a length of
        // 3 fits and 4 is refused.
        if (length > left - 8) return false;
        const char* text = reinterpret_cast<const char*>(data + pos + 8);
        // The text ends at the first zero byte, or after length bytes when there is none.
        const void* zero = std::memchr(text, 0, length);
        entries.push_back({static_cast<std::int32_t>(ReadU32(data + pos)),
                           std::string(text, zero ? static_cast<const char*>(zero) - text : length)});
        pos += 8 + static_cast<std::size_t>(length);
    }
    return true;
}

std::string CChoiceHistory::Encode(const std::vector<Entry>& entries)
{
    std::string out;
    for (const Entry& entry : entries) {
        PutU32(out, static_cast<std::uint32_t>(entry.id));
        PutU32(out, static_cast<std::uint32_t>(entry.text.size() + 1));
        out.append(entry.text);
        out.push_back('\0');
    }
    return out;
}

bool CChoiceHistory::Load()
{
    m_Entries.clear();
    std::string content;
    if (m_Path.empty() || !store_file::ReadGameFile(m_Path, content)) return false;
    if (Decode(reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), m_Entries)) return true;
    store_file::KeepDamagedCopy(m_Path, content);
    return false;
}

bool CChoiceHistory::Save()
{
    if (m_Path.empty()) return false;
    return store_file::WriteFileSafely(m_Path, Encode(m_Entries));
}
