/*
 * Owns one Win32 file handle and moves whole blocks through it, trying a failed transfer up to
 * five times. Read and Write note the starting position and go back to it before another attempt,
 * so each attempt covers the same bytes at the same place. A transfer that stops short is
 * continued within the attempt. Open or Create must come first; without a handle, transfers and
 * seeks fail. m_Writable decides what SetEnd does.
 */
#include "files/file_handle.h"

#include "platform/kernel/error.h"
#include "platform/kernel/handle.h"

namespace {
constexpr int kAttempts = 5;
}

CFileHandle::~CFileHandle() { Close(); }

bool CFileHandle::Open(const std::string& path)
{
    Close();
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    m_Writable = false;
    if (handle == INVALID_HANDLE_VALUE) return false;
    m_Handle = handle;
    return true;
}

bool CFileHandle::Create(const std::string& path, bool overwrite)
{
    Close();
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (m_WriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;
    // Share mode 0 keeps others from opening the file while it is held.
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                overwrite ? CREATE_ALWAYS : OPEN_ALWAYS, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    m_Handle = handle;
    // Still not writable here, so SetEnd moves to the end: the writes that follow append.
    if (!overwrite) SetEnd();
    m_Writable = true;
    return true;
}

void CFileHandle::Close()
{
    if (m_Handle != nullptr) CloseHandle(m_Handle);
    m_Handle = nullptr;
    // Create relies on this: with the flag still set, its SetEnd would cut an existing file at
    // position 0 instead of moving to its end.
    m_Writable = false;
}

bool CFileHandle::IsOpen() const { return m_Handle != nullptr && m_Handle != INVALID_HANDLE_VALUE; }

bool CFileHandle::Read(void* buffer, DWORD n)
{
    if (!IsOpen()) return false;
    const DWORD start = Tell();
    auto* bytes = static_cast<BYTE*>(buffer);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DWORD got = 0;
        if (!ReadFile(m_Handle, bytes, n, &got, nullptr)) {
            Seek(static_cast<LONG>(start), FILE_BEGIN);
            continue;
        }
        if (got == n) return true;
        // The file ends inside the request, which another attempt would not change. The position
        // is put back so that a caller can ask for less, as CDiskFile::Read does.
        if (Tell() == GetSize()) {
            Seek(static_cast<LONG>(start), FILE_BEGIN);
            return false;
        }
        // Nothing was read, so the position has not moved.
        if (got == 0) return false;
        DWORD total = got;
        bool retry = false;
        // Gathers the rest piece by piece: with n 100 and 60 read, the next call asks for 40 at
        // offset 60.
        while (!retry) {
            DWORD more = 0;
            if (!ReadFile(m_Handle, bytes + total, n - total, &more, nullptr)) {
                Seek(static_cast<LONG>(start), FILE_BEGIN);
                retry = true;
                break;
            }
            total += more;
            if (total == n) return true;
            if (Tell() == GetSize()) {
                Seek(static_cast<LONG>(start), FILE_BEGIN);
                retry = true;
                break;
            }
            if (more == 0) return false;
        }
    }
    Seek(static_cast<LONG>(start), FILE_BEGIN);
    return false;
}

bool CFileHandle::Write(const void* buffer, DWORD n)
{
    if (!IsOpen()) return false;
    const DWORD start = Tell();
    const auto* bytes = static_cast<const BYTE*>(buffer);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        DWORD total = 0;
        bool failed = false;
        while (total < n) {
            DWORD written = 0;
            // A write of 0 bytes counts as a failure; otherwise the loop might never advance.
            if (!WriteFile(m_Handle, bytes + total, n - total, &written, nullptr) || written == 0) {
                failed = true;
                break;
            }
            total += written;
        }
        if (!failed) return true;
        Seek(static_cast<LONG>(start), FILE_BEGIN);
    }
    Seek(static_cast<LONG>(start), FILE_BEGIN);
    return false;
}

bool CFileHandle::Seek(LONG offset, DWORD method)
{
    if (!IsOpen()) return false;
    return SetFilePointer(m_Handle, offset, nullptr, method) != INVALID_SET_FILE_POINTER;
}

DWORD CFileHandle::Tell()
{
    if (!IsOpen()) return 0;
    const DWORD position = SetFilePointer(m_Handle, 0, nullptr, FILE_CURRENT);
    return position == INVALID_SET_FILE_POINTER ? 0 : position;
}

bool CFileHandle::Rewind()
{
    if (!IsOpen()) return false;
    return SetFilePointer(m_Handle, 0, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER;
}

DWORD CFileHandle::GetSize()
{
    if (!IsOpen()) return 0xFFFFFFFF;
    return GetFileSize(m_Handle, nullptr);
}

ULONGLONG CFileHandle::GetSize64()
{
    if (!IsOpen()) return ~ULONGLONG{0};
    DWORD high = 0;
    const DWORD low = GetFileSize(m_Handle, &high);
    // 0xFFFFFFFF can also be the true low half, as for a file of 0x1FFFFFFFF bytes, so the last
    // error decides.
    if (low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return ~ULONGLONG{0};
    return (static_cast<ULONGLONG>(high) << 32) | low;
}

bool CFileHandle::SetEnd()
{
    if (!IsOpen()) return false;
    if (m_Writable) return SetEndOfFile(m_Handle) != FALSE;
    return SetFilePointer(m_Handle, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER;
}

bool CFileHandle::Flush()
{
    if (!IsOpen()) return false;
    return FlushFileBuffers(m_Handle) != FALSE;
}
