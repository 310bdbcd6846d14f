/*
 * Packs a caller's bytes into a zlib stream with a length trailer, and unpacks such a block again.
 * On each side a Set call stores the borrowed source and drops the previous result, then Compress
 * or Decompress builds an owned block from it. Compress scrambles last, once the total length is
 * known, so Decompress has to unscramble before zlib sees the stream's header.
 */
#include "files/zip_buffer.h"

#include <zlib.h>

#include "files/archive_keys.h"
#include "platform/kernel/memory.h"

namespace {

constexpr DWORD kTrailerSize = 4;
// Deflate cannot expand data by more than this factor (258-byte matches in about two bits), so a
// trailer that claims more than the stream could hold is damage, not data.
constexpr ULONGLONG kMaxDeflateRatio = 1032;

// Built byte by byte because the trailer follows a stream of any length and so may be unaligned.
DWORD ReadLe32(const BYTE* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

void WriteLe32(BYTE* p, DWORD v)
{
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

BYTE* Allocate(ULONGLONG n)
{
    // Where SIZE_MAX is 32 bits wide, a larger request would be cut short by the cast. A request
    // for 0 still yields one byte.
    if (n + 1 > static_cast<ULONGLONG>(SIZE_MAX)) return nullptr;
    return static_cast<BYTE*>(GlobalAlloc(GMEM_NOCOMPACT, static_cast<SIZE_T>(n + 1)));
}

}  // namespace

void ScrambleZipBlock(BYTE* block, DWORD length)
{
    BYTE k = static_cast<BYTE>((length >> 3) + GetPakScrambleKey());
    for (DWORD i = 0; i < 32 && i < length; ++i) {
        block[i] ^= k;
        // The masks depend on the length and key, not on the data, so a second pass restores the
        // block. Starting from 0x0B they run 0x0B, 0x58, 0xC0, then 0, which leaves later bytes as
        // they are.
        k = static_cast<BYTE>(k << 3);
    }
}

CZipBuffer::~CZipBuffer()
{
    _FreeCompressedBlock();
    _FreeDecompressedBlock();
}

bool CZipBuffer::SetCompressSource(const void* data, DWORD size)
{
    _FreeCompressedBlock();
    // Only the pointer is kept, so the data must stay valid until Compress has run.
    m_CompressSource = static_cast<const BYTE*>(data);
    m_CompressSourceSize = size;
    m_CompressedSize = 0;
    return true;
}

bool CZipBuffer::Compress(int level)
{
    if (m_CompressSource == nullptr || m_CompressSourceSize == 0) return false;
    const uLong bound = compressBound(m_CompressSourceSize);
    // bound + 5 bytes: the stream, the trailer and one spare byte.
    BYTE* block = _AllocCompressedBlock(static_cast<ULONGLONG>(bound) + kTrailerSize);
    if (block == nullptr) return false;
    // Capacity going in, actual stream length coming out; the trailer is placed by the latter.
    uLongf destLen = bound + kTrailerSize;
    if (compress2(block, &destLen, m_CompressSource, m_CompressSourceSize, level) != Z_OK ||
        destLen + kTrailerSize > 0xFFFFFFFF) {
        _FreeCompressedBlock();
        return false;
    }
    WriteLe32(block + destLen, m_CompressSourceSize);
    m_CompressedSize = static_cast<DWORD>(destLen + kTrailerSize);
    // The length includes the trailer, matching what Decompress passes.
    ScrambleZipBlock(block, m_CompressedSize);
    return true;
}

void CZipBuffer::FreeCompressed()
{
    _FreeCompressedBlock();
    m_CompressSource = nullptr;
    m_CompressSourceSize = 0;
    m_CompressedSize = 0;
}

bool CZipBuffer::SetDecompressSource(void* data, DWORD size)
{
    _FreeDecompressedBlock();
    m_DecompressSource = static_cast<BYTE*>(data);
    m_DecompressSourceSize = size;
    m_DecompressedSize = 0;
    return true;
}

bool CZipBuffer::Decompress()
{
    if (m_DecompressSource == nullptr || m_DecompressSourceSize == 0) return false;
    if (m_DecompressSourceSize < kTrailerSize) return false;  // not even its trailer
    // This changes the caller's bytes, so calling again on the same source would scramble them
    // once more.
    ScrambleZipBlock(m_DecompressSource, m_DecompressSourceSize);
    const DWORD streamSize = m_DecompressSourceSize - kTrailerSize;
    // A 12-byte block leaves an 8-byte stream, so any size above 8 * 1032 = 8256 is refused before
    // allocating.
    const DWORD rawSize = ReadLe32(m_DecompressSource + streamSize);
    // The trailer drives the allocation: bound it by what the stream can possibly unpack to.
    if (rawSize > static_cast<ULONGLONG>(streamSize) * kMaxDeflateRatio) return false;
    BYTE* block = _AllocDecompressedBlock(rawSize);
    if (block == nullptr) return false;
    uLongf destLen = rawSize;
    // A stream longer than rawSize fails inside uncompress; a shorter one is caught by the length
    // comparison.
    if (uncompress(block, &destLen, m_DecompressSource, streamSize) != Z_OK || destLen != rawSize) {
        _FreeDecompressedBlock();
        return false;
    }
    m_DecompressedSize = static_cast<DWORD>(destLen);
    return true;
}

void CZipBuffer::FreeDecompressed()
{
    _FreeDecompressedBlock();
    m_DecompressSource = nullptr;
    m_DecompressSourceSize = 0;
    m_DecompressedSize = 0;
}

void CZipBuffer::_FreeCompressedBlock()
{
    if (m_Compressed != nullptr) GlobalFree(m_Compressed);
    m_Compressed = nullptr;
}

BYTE* CZipBuffer::_AllocCompressedBlock(ULONGLONG n)
{
    // The old block goes first, so it is lost even when the allocation fails.
    _FreeCompressedBlock();
    m_Compressed = Allocate(n);
    return m_Compressed;
}

void CZipBuffer::_FreeDecompressedBlock()
{
    if (m_Decompressed != nullptr) GlobalFree(m_Decompressed);
    m_Decompressed = nullptr;
}

BYTE* CZipBuffer::_AllocDecompressedBlock(ULONGLONG n)
{
    _FreeDecompressedBlock();
    m_Decompressed = Allocate(n);
    return m_Decompressed;
}
