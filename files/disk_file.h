// A plain file on disk, never an archive member.
#pragma once

#include "files/file_handle.h"
#include "files/file_impl.h"

class CDiskFile : public IFileImpl {
public:
    CDiskFile() = default;
    ~CDiskFile() override = default;

    bool Create(const std::string& path, bool overwrite) override;
    // 1 opened, else 0 (never -1).
    int Open(const std::string& path) override;
    void Close() override;
    DWORD Read(void* buffer, DWORD elementSize, DWORD count) override;
    DWORD Write(const void* buffer, DWORD elementSize, DWORD count) override;
    // 0xFFFFFFFF when not open or on failure.
    DWORD GetSize() override;
    bool Seek(LONG offset, int origin) override;
    DWORD Tell() override;
    void Rewind() override;

    CFileHandle& GetFileHandle() { return m_File; }

private:
    CFileHandle m_File;
};
