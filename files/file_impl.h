// The interface behind every file the system reads or writes. Sizes, counts, offsets and
// positions are 32-bit: files of 4 GiB and more are not supported.
#pragma once

#include <string>

#include "platform/types.h"

class IFileImpl {
public:
    // Creates or opens a file for writing.
    virtual bool Create(const std::string& path, bool overwrite) = 0;
    // 1 opened, 0 not found, -1 found but unreadable.
    virtual int Open(const std::string& path) = 0;
    virtual void Close() = 0;
    // Whole elements read; a trailing partial element is read as well but not counted.
    virtual DWORD Read(void* buffer, DWORD elementSize, DWORD count) = 0;
    // Elements written.
    virtual DWORD Write(const void* buffer, DWORD elementSize, DWORD count) = 0;
    virtual DWORD GetSize() = 0;
    // origin 0 from the beginning, 1 from the current position, 2 from the end.
    virtual bool Seek(LONG offset, int origin) = 0;
    virtual DWORD Tell() = 0;
    virtual void Rewind() = 0;
    virtual ~IFileImpl() = default;
};
