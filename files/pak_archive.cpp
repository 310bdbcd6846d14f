#include "files/pak_archive.h"

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "files/archive_walk.h"
#include "files/disk_file.h"
#include "files/file_find.h"
#include "files/pak_format.h"
#include "platform/kernel/file.h"
#include "platform/kernel/handle.h"
#include "platform/kernel/folders.h"
#include "platform/kernel/memory.h"
#include "runtime/lock.h"
#include "runtime/path.h"
#include "runtime/text.h"

namespace {

// An archive is kept only when it was last written and changed this long before it was read: file
// times come from a coarse clock, so a rewrite within the same tick keeps its times.
constexpr ULONGLONG kSettledAge = 100 * 10000;  // 100 ms in 100-nanosecond units
constexpr size_t kMaxCachedArchives = 64;

ULONGLONG FileTimeValue(const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

ULONGLONG NowAsFileTime()
{
    using namespace std::chrono;
    constexpr ULONGLONG kEpochDifference = 116444736000000000ULL;
    const auto ticks = duration_cast<duration<long long, std::ratio<1, 10000000>>>(system_clock::now().time_since_epoch());
    return static_cast<ULONGLONG>(ticks.count()) + kEpochDifference;
}

struct ArchiveIdentity {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;
    DWORD sizeHigh = 0;
    DWORD sizeLow = 0;
    ULONGLONG lastWrite = 0;

    bool operator==(const ArchiveIdentity&) const = default;
};

bool IdentityOf(CDiskFile& file, ArchiveIdentity& identity)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.GetFileHandle().GetHandle(), &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow,
                info.nFileSizeHigh,       info.nFileSizeLow,    FileTimeValue(info.ftLastWriteTime)};
    return true;
}

// A parsed directory: the entries in chain order and, by lower-cased name, the first of each.
struct PakDirectory {
    std::vector<CPakEntry> entries;
    std::unordered_map<std::string, size_t> byName;

    const CPakEntry* Find(const std::string& want, const std::string& wantSlash) const
    {
        auto a = byName.find(want);
        if (want == wantSlash) return a != byName.end() ? &entries[a->second] : nullptr;
        auto b = byName.find(wantSlash);
        size_t best = entries.size();
        if (a != byName.end()) best = a->second;
        if (b != byName.end() && b->second < best) best = b->second;
        return best < entries.size() ? &entries[best] : nullptr;
    }
};

// Archives whose directory was parsed, kept open while they stay as they were: a settled archive
// whose search record (size, time of last write, time of last change) is unchanged is the same
// file with the same content, so a load only reads its member.
struct CHeldArchive {
    HANDLE handle = nullptr;
    DWORD fileSize = 0;
    ULONGLONG pathSize = 0;
    ULONGLONG lastWrite = 0;
    ULONGLONG lastChange = 0;
    std::shared_ptr<const PakDirectory> directory;

    ~CHeldArchive()
    {
        if (handle != nullptr) CloseHandle(handle);
    }
};

ULONGLONG RecordSize(const WIN32_FIND_DATAA& found)
{
    return (static_cast<ULONGLONG>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
}

class CPakDirectoryCache {
public:
    std::shared_ptr<const CHeldArchive> Find(const std::string& archive, const WIN32_FIND_DATAA& found)
    {
        CCriticalLock lock(&m_Lock);
        auto it = m_Archives.find(ToLower(archive));
        if (it == m_Archives.end()) return nullptr;
        const CHeldArchive& held = *it->second;
        if (held.pathSize != RecordSize(found) || held.lastWrite != FileTimeValue(found.ftLastWriteTime) ||
            held.lastChange != FileTimeValue(found.ftCreationTime)) {
            return nullptr;
        }
        return it->second;
    }

    // Keeps an archive just parsed, when it has settled and can be opened again as the same file.
    void Keep(const std::string& archive, const WIN32_FIND_DATAA& found, const ArchiveIdentity& identity, DWORD fileSize,
              std::shared_ptr<const PakDirectory> directory)
    {
        const std::string key = ToLower(archive);
        const ULONGLONG now = NowAsFileTime();
        const ULONGLONG lastWrite = FileTimeValue(found.ftLastWriteTime);
        const ULONGLONG lastChange = FileTimeValue(found.ftCreationTime);
        if (now <= lastWrite + kSettledAge || now <= lastChange + kSettledAge || RecordSize(found) != fileSize) {
            CCriticalLock lock(&m_Lock);
            m_Archives.erase(key);
            return;
        }
        auto held = std::make_shared<CHeldArchive>();
        held->handle = CreateFileA(archive.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_RANDOM_ACCESS, nullptr);
        if (held->handle == INVALID_HANDLE_VALUE) {
            held->handle = nullptr;
            return;
        }
        BY_HANDLE_FILE_INFORMATION info;
        if (!GetFileInformationByHandle(held->handle, &info) || info.nFileIndexHigh != identity.indexHigh ||
            info.nFileIndexLow != identity.indexLow || info.dwVolumeSerialNumber != identity.volume ||
            FileTimeValue(info.ftLastWriteTime) != identity.lastWrite || info.nFileSizeLow != fileSize) {
            return;  // replaced in the meantime
        }
        held->fileSize = fileSize;
        held->pathSize = RecordSize(found);
        held->lastWrite = lastWrite;
        held->lastChange = lastChange;
        held->directory = std::move(directory);
        CCriticalLock lock(&m_Lock);
        if (m_Archives.size() >= kMaxCachedArchives) m_Archives.clear();
        m_Archives[key] = std::move(held);
    }

private:
    CCriticalSection m_Lock;
    std::unordered_map<std::string, std::shared_ptr<const CHeldArchive>> m_Archives;
};

std::shared_ptr<const PakDirectory> ParseDirectory(const std::vector<BYTE>& bytes)
{
    auto directory = std::make_shared<PakDirectory>();
    ParsePakDirectory(bytes.data(), static_cast<DWORD>(bytes.size()), directory->entries);  // damage keeps what came before it
    for (size_t i = 0; i < directory->entries.size(); ++i) directory->byName.emplace(ToLower(directory->entries[i].name), i);
    return directory;
}

// Reads the 14-byte header of an open archive; PakKind::None when short or foreign.
PakKind ReadHeader(CDiskFile& file, DWORD& number)
{
    BYTE header[kPakHeaderSize];
    if (file.Read(header, kPakHeaderSize, 1) != 1) return PakKind::None;
    return ParsePakHeader(header, number);
}

// Reads a member's block at its place and unpacks it into the CZipBuffer; false on any failure.
bool ReadMember(CDiskFile& file, DWORD fileSize, const CPakEntry& entry, CZipBuffer& zip)
{
    if (static_cast<ULONGLONG>(entry.offset) + entry.size > fileSize) return false;
    if (!file.GetFileHandle().SeekTo(entry.offset)) return false;
    auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(entry.size) + 8));
    if (block == nullptr) return false;
    const bool ok = file.Read(block, entry.size, 1) == 1 && zip.SetDecompressSource(block, entry.size) && zip.Decompress();
    GlobalFree(block);
    return ok;
}

// The same from a held archive, in one positioned read.
bool ReadHeldMember(const CHeldArchive& held, const CPakEntry& entry, CZipBuffer& zip)
{
    if (static_cast<ULONGLONG>(entry.offset) + entry.size > held.fileSize) return false;
    auto* block = static_cast<BYTE*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(entry.size) + 8));
    if (block == nullptr) return false;
    OVERLAPPED at {};
    at.Offset = entry.offset;
    DWORD got = 0;
    const bool ok = ReadFile(held.handle, block, entry.size, &got, &at) && got == entry.size &&
                    zip.SetDecompressSource(block, entry.size) && zip.Decompress();
    GlobalFree(block);
    return ok;
}

// The archive name and the lower-cased file name of a request for a single-file archive.
bool SingleArchiveOf(const std::string& path, std::string& archive, std::string& fileLower)
{
    std::string full;
    if (!platform::ConfineGameDataPath(path.c_str(), full)) return false;
    std::string folder, file;
    SplitPath(full, folder, file);
    fileLower = ToLower(file);
    archive = PakSingleArchiveName(full);
    return true;
}

// Opens a single-file archive and reads its stored entry; false when it is not one or damaged.
bool OpenSingle(const std::string& archive, CDiskFile& file, CPakEntry& entry)
{
    if (file.Open(archive) != 1) return false;
    DWORD nameLength = 0;
    if (ReadHeader(file, nameLength) != PakKind::Single || nameLength > kPakNameBufferSize) return false;
    std::vector<BYTE> rest(nameLength + 8);
    if (file.Read(rest.data(), static_cast<DWORD>(rest.size()), 1) != 1) return false;
    return ParsePakSingleEntry(rest.data(), static_cast<DWORD>(rest.size()), nameLength, entry);
}

}  // namespace

bool FindPakArchive(const std::string& path, std::string& archive, std::string& member)
{
    return FindEnclosingArchive(path, ".pak", archive, member);
}

bool IsInPakArchive(const std::string& path)
{
    std::string archive, member;
    return FindPakArchive(path, archive, member);
}

bool IsPakSingleFile(const std::string& path)
{
    std::string archive, fileLower;
    if (!SingleArchiveOf(path, archive, fileLower)) return false;
    CFileFind find;
    if (!find.Find(archive)) return false;
    find.Close();
    CDiskFile file;
    CPakEntry entry;
    return OpenSingle(archive, file, entry) && ToLower(entry.name) == fileLower;
}

CZipArchiveFile::~CZipArchiveFile() { Close(); }

int CZipArchiveFile::_Load(const std::string& path)
{
    std::string archive, member;
    WIN32_FIND_DATAA found;
    if (!FindEnclosingArchive(path, ".pak", archive, member, &found)) return 0;
    // The member of a path in normal form is in normal form already: only the case changes.
    const bool normal = member.find('/') == std::string::npos && member.find("\\\\") == std::string::npos;
    const std::string want = ToLower(normal ? member : RemoveDoubleBackslash(ToBackslash(member)));
    const std::string wantSlash = want.find('\\') == std::string::npos ? want : ToSlash(want);
    CPakDirectoryCache* cache = CLazySingleton<CPakDirectoryCache>::GetInstance();
    if (const std::shared_ptr<const CHeldArchive> held = cache->Find(archive, found)) {
        const CPakEntry* entry = held->directory->Find(want, wantSlash);
        if (entry == nullptr) return -1;
        if (!ReadHeldMember(*held, *entry, m_Zip)) {
            Close();
            return -1;
        }
        _SetBlock(m_Zip.GetDecompressedData(), m_Zip.GetDecompressedSize());
        return 1;
    }

    CDiskFile file;
    if (file.Open(archive) != 1) return 0;
    DWORD directorySize = 0;
    if (ReadHeader(file, directorySize) != PakKind::Multi) return 0;
    ArchiveIdentity identity;
    const bool known = IdentityOf(file, identity) && identity.sizeHigh == 0;
    const DWORD fileSize = known ? identity.sizeLow : file.GetSize();
    if (fileSize == 0xFFFFFFFF || directorySize > fileSize - kPakHeaderSize) return -1;  // damaged
    std::vector<BYTE> bytes(directorySize);
    if (directorySize > 0 && file.Read(bytes.data(), directorySize, 1) != 1) return 0;
    const std::shared_ptr<const PakDirectory> directory = ParseDirectory(bytes);
    if (known) cache->Keep(archive, found, identity, fileSize, directory);
    const CPakEntry* entry = directory->Find(want, wantSlash);
    if (entry == nullptr) return -1;
    if (!ReadMember(file, fileSize, *entry, m_Zip)) {
        Close();
        return -1;
    }
    _SetBlock(m_Zip.GetDecompressedData(), m_Zip.GetDecompressedSize());
    return 1;
}

void CZipArchiveFile::_Unload() { m_Zip.FreeDecompressed(); }

CZipSingleFile::~CZipSingleFile() { Close(); }

int CZipSingleFile::_Load(const std::string& path)
{
    std::string archive, fileLower;
    if (!SingleArchiveOf(path, archive, fileLower)) return 0;
    CDiskFile file;
    CPakEntry entry;
    if (!OpenSingle(archive, file, entry) || ToLower(entry.name) != fileLower) return 0;
    if (!ReadMember(file, file.GetSize(), entry, m_Zip)) {
        Close();
        return 0;
    }
    _SetBlock(m_Zip.GetDecompressedData(), m_Zip.GetDecompressedSize());
    return 1;
}

void CZipSingleFile::_Unload() { m_Zip.FreeDecompressed(); }
