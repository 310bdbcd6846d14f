// A zlib-compressed memory block: the zlib stream of the data, then its size as a 32-bit
// little-endian number, with the first bytes of the whole block scrambled by a key derived from the
// block's length (ScrambleZipBlock). The storage form of .pak members and of the save files.
//
// The compress side takes a caller's buffer and makes an owned compressed block; the decompress
// side takes a caller's block (and unscrambles it in place) and makes an owned decompressed block.
// Owned blocks are GlobalAlloc memory, kept until released, replaced or the object is destroyed.
#pragma once

#include "platform/types.h"

// Applies (or, applied again, undoes) the scramble over the first bytes of a block of the given
// length.
void ScrambleZipBlock(BYTE* block, DWORD length);

class CZipBuffer {
public:
    CZipBuffer() = default;
    virtual ~CZipBuffer();
    CZipBuffer(const CZipBuffer&) = delete;
    CZipBuffer& operator=(const CZipBuffer&) = delete;

    // Frees the compressed block and takes the data to compress (not owned).
    bool SetCompressSource(const void* data, DWORD size);
    // False for no source or an empty one, out of memory or a zlib error; the system uses level 9.
    bool Compress(int level);
    BYTE* GetCompressedData() const { return m_Compressed; }
    // Bytes of the compressed block, the 4-byte size trailer included.
    DWORD GetCompressedSize() const { return m_CompressedSize; }
    void FreeCompressed();

    // Frees the decompressed block and takes the compressed block (not owned; Decompress
    // unscrambles it in place).
    bool SetDecompressSource(void* data, DWORD size);
    // False for a damaged block: shorter than its trailer, a size the stream cannot hold, a broken
    // stream, or a stream that unpacks to a length other than the trailer's.
    bool Decompress();
    // The data, followed by one byte that is not set.
    BYTE* GetDecompressedData() const { return m_Decompressed; }
    DWORD GetDecompressedSize() const { return m_DecompressedSize; }
    void FreeDecompressed();

protected:
    // The raw owned blocks: free one (the pointer only becomes null), or free it and allocate
    // n + 1 bytes in its place (answering the new block, null when out of memory).
    void _FreeCompressedBlock();
    BYTE* _AllocCompressedBlock(ULONGLONG n);
    BYTE* _GetCompressedBlock() const { return m_Compressed; }
    void _FreeDecompressedBlock();
    BYTE* _AllocDecompressedBlock(ULONGLONG n);
    BYTE* _GetDecompressedBlock() const { return m_Decompressed; }

private:
    const BYTE* m_CompressSource = nullptr;
    BYTE* m_DecompressSource = nullptr;
    DWORD m_CompressSourceSize = 0;
    DWORD m_DecompressSourceSize = 0;
    BYTE* m_Compressed = nullptr;
    BYTE* m_Decompressed = nullptr;
    DWORD m_CompressedSize = 0;
    DWORD m_DecompressedSize = 0;
};
