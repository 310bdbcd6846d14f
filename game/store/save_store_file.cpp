// Saving and loading a variable store. A file is taken over only when it unpacks whole and its
// shape (integer count, string count, blob size) is the store's own; anything else clears the
// store in memory and leaves the file alone (with a ".bad" copy), so one bad read never costs the
// player a save, an unlock or a setting.
#include <cstring>

#include "game/store/save_store.h"
#include "game/store/save_store_image.h"
#include "game/store/store_file.h"

std::string CSaveStore::BuildFile() const
{
    const std::string raw = EncodeSaveStoreImage(m_Ints, m_Strings, m_Blob, static_cast<std::size_t>(m_BlobSize));
    std::string file;
    if (!PackSaveStoreFile(raw, file)) return std::string();
    return file;
}

bool CSaveStore::LoadFile(const void* data, std::size_t size)
{
    std::string raw;
    SaveStoreImage image;
    if (!UnpackSaveStoreFile(static_cast<const std::uint8_t*>(data), size, raw) ||
        !DecodeSaveStoreImage(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size(), image) ||
        image.ints.size() != m_Ints.size() || image.strings.size() != m_Strings.size() ||
        image.blob.size() != static_cast<std::size_t>(m_BlobSize)) {
        Clear();
        return false;
    }
    m_Ints = std::move(image.ints);
    m_Strings = std::move(image.strings);
    if (m_BlobSize > 0) std::memcpy(m_Blob, image.blob.data(), image.blob.size());
    return true;
}

bool CSaveStore::Save()
{
    if (m_FileName.empty()) return false;
    const std::string file = BuildFile();
    return !file.empty() && store_file::WriteFileSafely(m_FileName, file);
}

bool CSaveStore::Load()
{
    std::string content;
    if (m_FileName.empty() || !store_file::ReadDiskFile(m_FileName, content)) {
        Clear();
        return false;
    }
    if (LoadFile(content.data(), content.size())) return true;
    store_file::KeepDamagedCopy(m_FileName, content);
    return false;
}
