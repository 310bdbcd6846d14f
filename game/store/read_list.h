// The already-read list of one scenario script: the ids of the commands the player has seen, in the
// order they were added, kept in "save\read\" + the script's path. The message scene uses it to skip
// only text already read.
//
// File: an int32 count, then count int32 ids, little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CReadList {
public:
    static constexpr const char* Folder = "save\\read\\";

    CReadList() = default;
    // Saves the list.
    virtual ~CReadList();

    // Saves the current list, then takes the list of the script (none when its file is missing, and
    // none at all when the script's path would lead outside "save\read\"). Always true.
    bool Switch(const std::string& scriptPath);
    // Set: appends the id unless it is there; clear: removes its first entry.
    void Set(int id, bool flag);
    bool Contains(int id) const;
    // Writes the list; false while no script is current or when the file could not be written.
    bool Save();
    // Empties the list and forgets the script.
    void Clear();

    const std::string& GetPath() const { return m_Path; }
    const std::vector<std::int32_t>& GetPositions() const { return m_Positions; }

    // "save\read\" + the script path with slashes as backslashes and doubled backslashes collapsed;
    // empty when the script path is empty, absolute, on a drive, or has a "." or ".." part.
    static std::string MakePath(const std::string& scriptPath);
    // The ids of a file. False for a damaged file (shorter than the count, or a negative count):
    // the ids that are whole in it are still given.
    static bool Decode(const std::uint8_t* data, std::size_t size, std::vector<std::int32_t>& ids);
    static std::string Encode(const std::vector<std::int32_t>& ids);

    CReadList(const CReadList&) = delete;
    CReadList& operator=(const CReadList&) = delete;

private:
    std::string m_Path;
    std::vector<std::int32_t> m_Positions;
};
