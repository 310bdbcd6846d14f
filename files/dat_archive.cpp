/*
 * Loads LZSS-compressed game data into memory, either from a .dat file of its own or from an entry
 * in an enclosing .dat archive. Both classes find the stream and its decoded size, then leave
 * reading, decoding and error messages to ReadAndDecode. The finished block goes to _SetBlock and
 * belongs to the object until _Unload frees it. A failed load gives 0 in the single-file class,
 * while the archive class keeps 0 for an archive it cannot find, open or size and gives -1 for
 * later failures.
 */
#include "files/dat_archive.h"

#include <atomic>
#include <memory>

#include "files/archive_walk.h"
#include "files/dat_format.h"
#include "files/disk_file.h"
#include "files/lzss.h"
#include "files/pak_format.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/log.h"
#include "platform/kernel/memory.h"
#include "runtime/text.h"

namespace {

std::atomic<DatErrorReporter> g_Reporter{nullptr};

constexpr char kCaption[] = "ゲーム内部エラー";
constexpr char kBody[] =
    "\nファイルの読み込みに失敗しました。データ破損の可能性があります。\n"
    "お手数ですが、一旦ゲームを終了して頂き、再度ゲームのインストールを行って下さい。\n[";

enum class Failure { Read, Decode };

void Report(Failure failure, const std::string& path)
{
    // Built as a string, so a long path never overflows anything.
    const std::string text = std::string(failure == Failure::Read ? "[ReadError]" : "[DecodeError]") + kBody + path + "]";
    // Loaded once, so the pointer tested is the one called even if another thread replaces it
    // meanwhile.
    if (DatErrorReporter reporter = g_Reporter.load()) {
        reporter(kCaption, text.c_str());
    } else {
        LogDiagnostic("%s %s", kCaption, text.c_str());
    }
}

bool SeekFromStart(CDiskFile& file, DWORD offset)
{
    // Passing a high half of 0 makes the offset count as unsigned, so 0x80000000 and above do not
    // seek backwards. INVALID_SET_FILE_POINTER can then also be a valid low half, and only
    // GetLastError tells the two apart.
    LONG high = 0;
    return SetFilePointer(file.GetFileHandle().GetHandle(), static_cast<LONG>(offset), &high, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER ||
           GetLastError() == ERROR_SUCCESS;
}

// Reads stored bytes at the file's position and decodes them into a new block of decoded + 8
// bytes. The answer on failure is `failed`; the messages are shown here. A decoded size the stream
// cannot reach is a decode failure found before its block is allocated.
int ReadAndDecode(CDiskFile& file, DWORD stored, DWORD decoded, bool bounded, const std::string& path, int failed,
                  BYTE*& block)
{
    block = nullptr;
    auto* source = static_cast<BYTE*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(stored) + 8));
    if (source == nullptr) return failed;
    // A stream that would run past the end of the file cannot be read whole.
    if (!bounded || (stored > 0 && file.Read(source, stored, 1) != 1)) {
        Report(Failure::Read, path);
        GlobalFree(source);
        return failed;
    }
    if (!IsPlausibleLzssSize(stored, decoded)) {
        Report(Failure::Decode, path);
        GlobalFree(source);
        return failed;
    }
    auto* output = static_cast<BYTE*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(decoded) + 8));
    if (output == nullptr) {
        GlobalFree(source);
        return failed;
    }
    auto decoder = std::make_unique<CLZSSDecoder>();  // its ring and tree are too big for a thread's stack
    const bool decodedWhole = decoder->Decode(source, stored, output, decoded) >= 0;
    GlobalFree(source);
    if (!decodedWhole) {
        Report(Failure::Decode, path);
        GlobalFree(output);
        return failed;
    }
    // Set only on success, so after a failure the caller holds null and has nothing to free. From
    // here the caller owns the block and must release it with GlobalFree.
    block = output;
    return 1;
}

}  // namespace

bool FindDatArchive(const std::string& path, std::string& archive, std::string& member)
{
    return FindEnclosingArchive(path, ".dat", archive, member);
}

void SetDatErrorReporter(DatErrorReporter reporter) { g_Reporter.store(reporter); }

// Close has to be called here: by the time the base destructor runs, the virtual _Unload no longer
// reaches this class.
CLZSSSingleFile::~CLZSSSingleFile() { Close(); }

void CLZSSSingleFile::_Unload()
{
    if (m_Data != nullptr) GlobalFree(m_Data);
    // Clearing the pointer lets Close run again, as in the destructor after an explicit Close,
    // without a second free.
    m_Data = nullptr;
}

int CLZSSSingleFile::_OpenDatFile(const std::string& path)
{
    CDiskFile file;
    if (file.Open(path + ".dat") != 1) return 0;
    const DWORD fileSize = file.GetSize();
    BYTE sizeField[4];
    // The file is a 4-byte little-endian decoded size followed by the stream. The minimum of 4
    // keeps the subtraction below from wrapping; a 100-byte file has 96 stored bytes.
    if (fileSize == 0xFFFFFFFF || fileSize < 4 || file.Read(sizeField, 4, 1) != 1) return 0;
    const DWORD stored = fileSize - 4;
    BYTE* block = nullptr;
    if (ReadAndDecode(file, stored, ReadLe32(sizeField), true, path, 0, block) != 1) {
        Close();
        return 0;
    }
    _SetBlock(block, ReadLe32(sizeField));
    return 1;
}

CLZSSArchiveFile::~CLZSSArchiveFile() { Close(); }

void CLZSSArchiveFile::_Unload()
{
    if (m_Data != nullptr) GlobalFree(m_Data);
    m_Data = nullptr;
}

int CLZSSArchiveFile::_OpenDatFile(const std::string& path)
{
    std::string archive, member;
    if (!FindDatArchive(path, archive, member)) return 0;
    CDiskFile file;
    if (file.Open(archive) != 1) return 0;
    const DWORD fileSize = file.GetSize();
    if (fileSize == 0xFFFFFFFF) return 0;
    // The wanted name is normalised once, then compared in both slash styles: sub\A.BMP matches an
    // entry sub\a.bmp or sub/a.bmp.
    const std::string want = ToLower(RemoveDoubleBackslash(ToBackslash(member)));
    const std::string wantSlash = ToSlash(want);
    CDatEntry entry;
    // Entries are read in sequence from the start of the file, and the first match wins.
    for (;;) {
        BYTE raw[kDatEntrySize];
        if (file.Read(raw, kDatEntrySize, 1) != 1 || !ParseDatEntry(raw, entry)) return -1;  // not in the archive
        if (entry.name == want || entry.name == wantSlash) break;
    }
    // Added in 64 bits, because offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 and seem to
    // fit. An entry out of bounds skips the seek but still goes to ReadAndDecode, which reports
    // the read error.
    const bool bounded = static_cast<ULONGLONG>(entry.offset) + entry.storedSize <= fileSize;
    if (bounded && !SeekFromStart(file, entry.offset)) return -1;
    BYTE* block = nullptr;
    if (ReadAndDecode(file, entry.storedSize, entry.decodedSize, bounded, path, -1, block) != 1) {
        Close();
        return -1;
    }
    _SetBlock(block, entry.decodedSize);
    return 1;
}
