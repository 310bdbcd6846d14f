// A read-only file over one memory block that a subclass fills from an archive, and the block
// copier it reads with.
#pragma once

#include "files/file_impl.h"
#include "platform/types.h"

// Forward copy of n bytes (the ranges must not overlap); large copies use streaming stores so
// that big pixel or file blocks do not evict the cache.
void* FastMemCopy(void* destination, const void* source, size_t n);

class CCompressFileBase : public IFileImpl {
public:
    CCompressFileBase() = default;
    // Subclasses call Close in their destructors: the block is theirs to free.
    ~CCompressFileBase() override = default;
    CCompressFileBase(const CCompressFileBase&) = delete;
    CCompressFileBase& operator=(const CCompressFileBase&) = delete;

    // Compressed files cannot be created: closes and answers false.
    bool Create(const std::string& path, bool overwrite) override;
    int Open(const std::string& path) override;
    void Close() override;
    // Reads only what the block holds: nothing once the position lies at or past its end.
    DWORD Read(void* buffer, DWORD elementSize, DWORD count) override;
    DWORD Write(const void* buffer, DWORD elementSize, DWORD count) override;
    DWORD GetSize() override;
    // The position is not bounded; any origin but 0 to 2 answers false and changes nothing.
    bool Seek(LONG offset, int origin) override;
    DWORD Tell() override;
    void Rewind() override;

protected:
    // Fills the block (1 loaded, 0 not found, -1 found but unreadable) and frees it.
    virtual int _Load(const std::string& path) = 0;
    virtual void _Unload() = 0;
    // For _Load: the content, read from position 0.
    void _SetBlock(BYTE* data, DWORD size);

    BYTE* m_Data = nullptr;
    DWORD m_Size = 0;
    BYTE* m_ReadPointer = nullptr;
    DWORD m_Position = 0;
};
