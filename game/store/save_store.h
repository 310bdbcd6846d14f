// A variable store: fixed-size arrays of integers and strings (and an optional borrowed byte blob)
// bound to one file. The game keeps the live, global and settings stores and twenty slot stores;
// every other part of the game addresses them by fixed indices.
//
// The file is the raw image (save_store_image.h) packed as one compressed block, behind the raw
// image's size. Saving never destroys the old file: the new one is written beside it and renamed over
// it only once complete. Loading never writes over a file it cannot read: the store is cleared in
// memory and the unreadable file is kept, with a copy named "<file>.bad" for the player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

class CSaveStore {
public:
    // The name of the copy kept of a file that could not be read.
    static constexpr const char* DamagedSuffix = ".bad";

    CSaveStore() = default;
    virtual ~CSaveStore() = default;

    // An empty name leaves the store unbound.
    void SetFileName(const std::string& path) { m_FileName = path; }
    const std::string& GetFileName() const { return m_FileName; }
    // Re-create the array with the new count (a negative count is 0); the values start cleared.
    void SetIntCount(int count);
    void SetStringCount(int count);
    int GetIntCount() const { return static_cast<int>(m_Ints.size()); }
    int GetStringCount() const { return static_cast<int>(m_Strings.size()); }
    // Borrows a byte block saved and loaded with the store; the store never frees it.
    void SetBlob(BYTE* data, int size);
    BYTE* GetBlob() const { return m_Blob; }
    int GetBlobSize() const { return m_BlobSize; }

    // The cell of the index. Outside the array the answer is a cell of this store that reads 0 (or
    // "") at every out-of-range access, so what is written there is dropped and never seen by a
    // later access, of this store or another.
    int& GetInt(int index);
    std::string& GetString(int index);
    int GetInt(int index) const;
    const std::string& GetString(int index) const;

    // Every integer 0, every string empty, the blob's bytes 0.
    void Clear();
    // Writes the file; false without a file name or when the file could not be written whole (the
    // old file is then as it was).
    bool Save();
    // Reads the file; true only when its whole content was taken over. Otherwise the store is
    // cleared and false answered: a missing file creates nothing; a damaged file, or one of another
    // shape, is left as it is and copied to "<file>.bad".
    bool Load();
    // Takes over the other store's counts, values and blob pointer; the file name stays.
    void CopyFrom(const CSaveStore& other);

    // The file content Save writes (the raw size, then the packed image).
    std::string BuildFile() const;
    // Takes over a file content that Save wrote for a store of this shape; false (store cleared)
    // otherwise.
    bool LoadFile(const void* data, std::size_t size);

private:
    std::string m_FileName;
    std::vector<std::int32_t> m_Ints;
    std::vector<std::string> m_Strings;
    BYTE* m_Blob = nullptr;
    int m_BlobSize = 0;
    // What an out-of-range index reaches; reset at each such access.
    std::int32_t m_OutOfRangeInt = 0;
    std::string m_OutOfRangeString;
};
