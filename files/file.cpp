/*
 * Turns a path into an open file by choosing an IFileImpl, to which the other calls then forward.
 * Load confines the path to the game's folders, lets _CreateImpl pick the reader and opens it; a
 * file reported missing may then be sought on the CD-ROM drives. m_Impl is null whenever nothing
 * is open, and the forwarding calls test for that. The drive table is one per process and is used
 * under its lock.
 */
#include "files/file.h"

#include "files/archive_walk.h"
#include "files/disk_file.h"
#include "files/error_mode.h"
#include "files/file_find.h"
#include "files/pak_archive.h"
#include "platform/kernel/error.h"
#include "platform/kernel/file.h"
#include "platform/kernel/folders.h"
#include "runtime/lock.h"
#include "runtime/path.h"
#include "runtime/text.h"

std::atomic<bool> g_CdRomFallback{true};

namespace {

// Which letters are CD-ROM drives (scanned once per process, on the first fallback) and the
// letter tried last, where the next fallback starts.
struct CCdRomDrives {
    CCriticalSection m_Lock;
    bool m_IsCdRom[26] = {};
    bool m_ScanOnce = true;
    char m_Remembered = 0;
};

}  // namespace

CFile::~CFile() { Close(); }

bool CFile::Create(const std::string& path, bool overwrite)
{
    Close();
    m_Impl = std::make_unique<CDiskFile>();
    if (!m_Impl->Create(GetFullPath(path), overwrite)) {
        // Dropping the implementation makes later calls answer as for a closed file.
        Close();
        return false;
    }
    return true;
}

int CFile::Open(const std::string& path) { return Load(path) ? 1 : 0; }

void CFile::_CreateImpl(const std::string& path)
{
    m_Impl.reset();
    CFileFind find;
    // GetLastError below must still hold the error of this search, so no system call may come
    // between.
    if (find.Find(path)) {
        m_Impl = std::make_unique<CDiskFile>();
    } else if (GetLastError() != ERROR_PATH_NOT_FOUND && IsPakSingleFile(path)) {
        // A single-file archive lies beside the file it stands for, so without the folder there is
        // none to look for.
        m_Impl = std::make_unique<CZipSingleFile>();
    } else {
        m_Impl = std::make_unique<CZipArchiveFile>();
    }
}

bool CFile::Load(const std::string& path)
{
    Close();
    if (path.empty()) return false;
    CErrorModeGuard errorMode;
    // A path outside the game's folders is taken as missing.
    std::string full;
    int result = 0;
    if (platform::ConfineGameDataPath(path.c_str(), full)) {
        _CreateImpl(full);
        result = m_Impl->Open(full);
    }
    if (result == 1) return true;
    // -1 means the file was found but could not be read, so no other copy is sought; an absolute
    // path cannot be placed below a drive's data folder.
    if (result == -1 || !g_CdRomFallback || IsAbsolutePath(path)) {
        Close();
        return false;
    }
    if (_LoadFromCdRom(path)) return true;
    Close();
    return false;
}

bool CFile::_LoadFromCdRom(const std::string& path)
{
    CCdRomDrives* drives = CLazySingleton<CCdRomDrives>::GetInstance();
    // Held until return, since the scan and the remembered letter are shared by every CFile.
    CCriticalLock lock(&drives->m_Lock);
    if (drives->m_ScanOnce) {
        drives->m_ScanOnce = false;
        for (int i = 0; i < 26; ++i) {
            const std::string root = std::string(1, static_cast<char>('A' + i)) + ":\\";
            drives->m_IsCdRom[i] = GetDriveTypeA(root.c_str()) == DRIVE_CDROM;
        }
    }
    char letter = drives->m_Remembered != 0 ? drives->m_Remembered : 'A';
    // Goes once round the alphabet from the remembered letter: from 'E' it tries E to Z, then A to
    // D.
    for (int step = 0; step < 26; ++step, letter = letter == 'Z' ? 'A' : static_cast<char>(letter + 1)) {
        if (!drives->m_IsCdRom[letter - 'A']) continue;
        drives->m_Remembered = letter;
        const std::string folder = GetCdRomDataFolder(letter);
        CFileFind find;
        // A drive without the data folder, such as an empty one, is skipped.
        if (!find.Find(folder)) continue;
        find.Close();
        // The relative path must stay inside the drive's data folder.
        std::string candidate;
        if (!platform::ConfineGameDataPath(RemoveDoubleBackslash(folder + "\\" + path).c_str(), candidate) ||
            !platform::IsPathInsideFolder(candidate, folder)) {
            continue;
        }
        _CreateImpl(candidate);
        // A failed open, 0 or -1, moves on to the next drive; its reader is replaced there or
        // closed by Load.
        if (m_Impl->Open(candidate) == 1) return true;
    }
    return false;
}

void CFile::Close() { m_Impl.reset(); }

DWORD CFile::Read(void* buffer, DWORD elementSize, DWORD count)
{
    return m_Impl ? m_Impl->Read(buffer, elementSize, count) : 0;
}

DWORD CFile::Write(const void* buffer, DWORD elementSize, DWORD count)
{
    return m_Impl ? m_Impl->Write(buffer, elementSize, count) : 0;
}

DWORD CFile::GetSize() { return m_Impl ? m_Impl->GetSize() : 0; }

bool CFile::Seek(LONG offset, int origin) { return m_Impl ? m_Impl->Seek(offset, origin) : false; }

DWORD CFile::Tell() { return m_Impl ? m_Impl->Tell() : 0; }

void CFile::Rewind()
{
    if (m_Impl) m_Impl->Rewind();
}
