/*
 * Adapts CFileHandle to the IFileImpl interface, turning its all-or-nothing transfers into element
 * counts and origins 0 to 2 into Win32 seek methods. Read first asks for everything and falls back
 * to what is left before the end of the file.
 */
#include "files/disk_file.h"

bool CDiskFile::Create(const std::string& path, bool overwrite) { return m_File.Create(path, overwrite); }

int CDiskFile::Open(const std::string& path) { return m_File.Open(path) ? 1 : 0; }

void CDiskFile::Close() { m_File.Close(); }

DWORD CDiskFile::Read(void* buffer, DWORD elementSize, DWORD count)
{
    if (elementSize == 0 || count == 0) return 0;
    // In 64 bits: the product of two 32-bit values must not wrap into a small read.
    const ULONGLONG wanted = static_cast<ULONGLONG>(elementSize) * count;
    if (wanted <= 0xFFFFFFFF && m_File.Read(buffer, static_cast<DWORD>(wanted))) return count;
    // The whole request failed. If it runs past the end, the rest is read instead: 10 elements of
    // 4 bytes with 30 bytes left read 30 and return 7.
    const DWORD position = m_File.Tell();
    const DWORD size = m_File.GetSize();
    if (size == 0xFFFFFFFF || position > size) return 0;
    if (position + wanted > size) {
        const DWORD rest = size - position;
        if (m_File.Read(buffer, rest)) return rest / elementSize;
    }
    return 0;
}

DWORD CDiskFile::Write(const void* buffer, DWORD elementSize, DWORD count)
{
    if (elementSize == 0 || count == 0) return 0;
    const ULONGLONG bytes = static_cast<ULONGLONG>(elementSize) * count;
    // A request of 4 GiB or more writes nothing.
    if (bytes > 0xFFFFFFFF) return 0;
    return m_File.Write(buffer, static_cast<DWORD>(bytes)) ? count : 0;
}

DWORD CDiskFile::GetSize() { return m_File.GetSize(); }

bool CDiskFile::Seek(LONG offset, int origin)
{
    switch (origin) {
    case 0: return m_File.Seek(offset, FILE_BEGIN);
    case 1: return m_File.Seek(offset, FILE_CURRENT);
    case 2: return m_File.Seek(offset, FILE_END);
    default: return false;
    }
}

DWORD CDiskFile::Tell() { return m_File.Tell(); }

void CDiskFile::Rewind() { m_File.Rewind(); }
