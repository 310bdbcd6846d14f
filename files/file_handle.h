// The Win32 file handle, with reads and writes that are retried and never leave the position in
// the middle of a failed transfer.
#pragma once

#include <string>

#include "platform/kernel/file.h"
#include "platform/types.h"

class CFileHandle {
public:
    CFileHandle() = default;
    virtual ~CFileHandle();
    CFileHandle(const CFileHandle&) = delete;
    CFileHandle& operator=(const CFileHandle&) = delete;

    // An existing file, for reading (shared for reading, sequential).
    bool Open(const std::string& path);
    // For reading and writing; overwrite empties the file, else writes append to it.
    bool Create(const std::string& path, bool overwrite);
    void Close();
    bool IsOpen() const;
    // True only when all n bytes were transferred.
    bool Read(void* buffer, DWORD n);
    bool Write(const void* buffer, DWORD n);
    bool Seek(LONG offset, DWORD method);
    DWORD Tell();
    bool Rewind();
    // 0xFFFFFFFF when not open or on failure.
    DWORD GetSize();
    // All bits set when not open or on failure.
    ULONGLONG GetSize64();
    // Writable: cuts the file at the current position; otherwise moves to the end.
    bool SetEnd();
    // Makes what was written durable (for files that must survive a crash, such as saves).
    bool Flush();
    HANDLE GetHandle() const { return m_Handle; }

private:
    HANDLE m_Handle = nullptr;
    bool m_WriteThrough = false;
    bool m_Writable = false;
};
