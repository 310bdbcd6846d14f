/*
 * Holds the ids of the current script in memory and exchanges them with one file per script.
 * Switch writes the old list, derives the new path through MakePath and decodes that file if it
 * can be read. Set and Contains search the list linearly and touch memory only; changes reach the
 * file through Save, which Switch and the destructor both call. An empty m_Path means no file
 * belongs to the list, and Save then writes nothing.
 */
#include "game/store/read_list.h"

#include <algorithm>

#include "game/store/store_file.h"
#include "runtime/path.h"
#include "runtime/text.h"

namespace {

std::int32_t ReadI32(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutI32(std::string& out, std::int32_t value)
{
    const auto raw = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((raw >> (8 * i)) & 0xFF));
}

// Every part between separators is a plain name: no empty part (a leading or trailing separator),
// no "." or "..", no drive. Double-byte characters are stepped over whole, so a trail byte that
// equals a backslash is no separator.
bool IsPlainRelativePath(const std::string& path)
{
    if (path.empty() || IsAbsolutePath(path)) return false;
    std::string part;
    auto partIsPlain = [&] { return !part.empty() && part != "." && part != ".."; };
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsLeadByte(static_cast<unsigned char>(c)) && i + 1 < path.size()) {
            part.push_back(c);
            part.push_back(path[++i]);
            continue;
        }
        if (c == ':') return false;
        if (c == '\\') {
            if (!partIsPlain()) return false;
            part.clear();
            continue;
        }
        part.push_back(c);
    }
    // The last part has no separator after it, so it is checked here; a path ending in a backslash
    // leaves it empty and fails.
    return partIsPlain();
}

}  // namespace

CReadList::~CReadList() { Save(); }

std::string CReadList::MakePath(const std::string& scriptPath)
{
    // Slashes are converted first because the check below splits at backslashes only; "day1/a.txt"
    // ends up as "save\read\day1\a.txt".
    const std::string normal = RemoveDoubleBackslash(ToBackslash(scriptPath));
    if (!IsPlainRelativePath(normal)) return std::string();
    return Folder + normal;
}

bool CReadList::Decode(const std::uint8_t* data, std::size_t size, std::vector<std::int32_t>& ids)
{
    ids.clear();
    if (!data || size < 4) return false;
    const std::int32_t count = ReadI32(data);
    // Must come before the cast to size_t, where -1 would become a huge count.
    if (count < 0) return false;
    // A 14-byte file holds two whole ids after the count; if the count says 3, both are given and
    // the answer is false.
    const std::size_t whole = (size - 4) / 4;
    const std::size_t take = std::min(static_cast<std::size_t>(count), whole);
    ids.reserve(take);
    for (std::size_t i = 0; i < take; ++i) ids.push_back(ReadI32(data + 4 + 4 * i));
    return take == static_cast<std::size_t>(count);
}

std::string CReadList::Encode(const std::vector<std::int32_t>& ids)
{
    std::string out;
    out.reserve(4 + 4 * ids.size());
    PutI32(out, static_cast<std::int32_t>(ids.size()));
    for (std::int32_t id : ids) PutI32(out, id);
    return out;
}

bool CReadList::Switch(const std::string& scriptPath)
{
    // Save needs m_Path and the old ids, both of which Clear drops.
    Save();
    Clear();
    m_Path = MakePath(scriptPath);
    if (m_Path.empty()) return true;
    std::string content;
    // m_Path stays set, so a script without a file gets one at the next Save.
    if (!store_file::ReadDiskFile(m_Path, content)) return true;
    if (!Decode(reinterpret_cast<const std::uint8_t*>(content.data()), content.size(), m_Positions))
        store_file::KeepDamagedCopy(m_Path, content);
    return true;
}

void CReadList::Set(int id, bool flag)
{
    auto it = std::find(m_Positions.begin(), m_Positions.end(), id);
    if (flag) {
        if (it == m_Positions.end()) m_Positions.push_back(id);
    } else if (it != m_Positions.end()) {
        m_Positions.erase(it);
    }
}

bool CReadList::Contains(int id) const { return std::find(m_Positions.begin(), m_Positions.end(), id) != m_Positions.end(); }

bool CReadList::Save()
{
    if (m_Path.empty()) return false;
    return store_file::WriteFileSafely(m_Path, Encode(m_Positions));
}

void CReadList::Clear()
{
    m_Positions.clear();
    m_Path.clear();
}
