// The choices the player has ever taken, by choice-point id and the choice's text (the picture
// name the choice screen shows), kept in "save\read\selection.sav" across every play-through.
//
// File: records to the end of the file, each an int32 id, a uint32 length L (the text's characters
// + 1) and L bytes (the text and a zero byte), little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CChoiceHistory {
public:
    static constexpr const char* FileName = "save\\read\\selection.sav";

    struct Entry {
        std::int32_t id;
        std::string text;
        bool operator==(const Entry&) const = default;
    };

    // Loads "save\read\selection.sav" (or the file given).
    CChoiceHistory() : CChoiceHistory(FileName) {}
    explicit CChoiceHistory(const std::string& path);
    // Writes the file.
    virtual ~CChoiceHistory();

    // Appends the entry unless one with the same id and exactly the same text is there.
    void Add(int id, const std::string& text);
    bool Contains(int id, const std::string& text) const;

    // Replaces the entries with the file's; a missing file gives none. A damaged file gives the
    // entries before the damage and is kept, untouched, with a copy as "<file>.bad". False when the
    // file is missing or damaged.
    bool Load();
    bool Save();

    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    const std::string& GetPath() const { return m_Path; }

    // False for a damaged file (a record that does not fit in the rest): the records before it are
    // still given.
    static bool Decode(const std::uint8_t* data, std::size_t size, std::vector<Entry>& entries);
    static std::string Encode(const std::vector<Entry>& entries);

    CChoiceHistory(const CChoiceHistory&) = delete;
    CChoiceHistory& operator=(const CChoiceHistory&) = delete;

private:
    std::string m_Path;
    std::vector<Entry> m_Entries;
};
