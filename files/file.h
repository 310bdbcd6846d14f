// The file facade through which every game file is read and files are written on disk.
//
// Build a CFile on the stack, Load a path (usually relative, such as "bg\ev01.bmp"), ask its size,
// Read, and let the destructor close it. Load finds the file, in this order, as a loose file on
// disk, as a single-file .pak beside it, as a member of the nearest .pak standing for one of its
// folders, and, only when all of these report it missing and g_CdRomFallback is on, under the data
// folder of a CD-ROM drive ("X:\data\gamedata\" + the relative path).
//
// Game data names paths, so Load reads only inside the game's folders: the data folder (its "save"
// subfolder, the save folder, included) and the CD-ROM drive. A path outside them (an absolute
// name elsewhere, another drive, ".." above the data folder) fails like a missing file. Tests set
// their scratch folder as the data folder (platform::SetDataFolder) before loading from it.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "files/file_impl.h"

// On at start; the game switches it off around optional probes so that a missing optional file
// never scans the drives.
extern std::atomic<bool> g_CdRomFallback;

class CFile : public IFileImpl {
public:
    CFile() = default;
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Always a disk file (GetFullPath of the path); overwrite empties it, else writes append.
    bool Create(const std::string& path, bool overwrite) override;
    // The same as Load, as 1 or 0.
    int Open(const std::string& path) override;
    // Closes first; false (and closed) when the file cannot be found or read.
    bool Load(const std::string& path);
    void Close() override;
    // Each forwards to the open file; without one: 0, false or nothing.
    DWORD Read(void* buffer, DWORD elementSize, DWORD count) override;
    DWORD Write(const void* buffer, DWORD elementSize, DWORD count) override;
    DWORD GetSize() override;
    bool Seek(LONG offset, int origin) override;
    DWORD Tell() override;
    void Rewind() override;

private:
    // Chooses the implementation for a full path: disk, single-file .pak or .pak member.
    void _CreateImpl(const std::string& path);
    bool _LoadFromCdRom(const std::string& path);

    std::unique_ptr<IFileImpl> m_Impl;
};
