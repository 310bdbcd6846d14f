/*
 * Serves reads from one memory block through a file interface, and copies the bytes with a routine
 * that switches to streaming stores for larger sizes. Open drops the old block, lets the
 * subclass's _Load provide a new one through _SetBlock, and rewinds. Read and Seek then share
 * m_Position and m_ReadPointer, which have to move together.
 */
#include "files/compress_file.h"

#include <cstring>

#include "runtime/cpu_info.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <emmintrin.h>
#define ZT_HAVE_SSE2 1
#endif

namespace {

// At most 15 bytes go to alignment, so even the smallest streaming copy has 177 bytes left, enough
// for two full blocks.
constexpr size_t kStreamingThreshold = 192;

#ifdef ZT_HAVE_SSE2
// 64-byte blocks loaded ahead with the non-temporal hint and written with streaming stores.
void StreamingCopy(BYTE* d, const BYTE* s, size_t n)
{
    // Streaming stores need a 16-byte aligned destination, while the source may lie anywhere. A
    // destination ending in 5 gives a head of 11; an aligned one gives 16 & 15 = 0.
    const size_t head = (16 - (reinterpret_cast<std::uintptr_t>(d) & 15)) & 15;
    std::memcpy(d, s, head);
    d += head;
    s += head;
    n -= head;
    for (size_t blocks = n / 64; blocks > 0; --blocks) {
        _mm_prefetch(reinterpret_cast<const char*>(s + 64), _MM_HINT_NTA);
        _mm_prefetch(reinterpret_cast<const char*>(s + 96), _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
        s += 64;
        d += 64;
    }
    // Streaming stores are weakly ordered; the fence makes them visible before any store that
    // follows.
    _mm_sfence();
    std::memcpy(d, s, n % 64);
}
#endif

}  // namespace

void* FastMemCopy(void* destination, const void* source, size_t n)
{
#ifdef ZT_HAVE_SSE2
    if (n >= kStreamingThreshold && (GetCpuFlags() & CPU_SSE)) {
        StreamingCopy(static_cast<BYTE*>(destination), static_cast<const BYTE*>(source), n);
        return destination;
    }
#endif
    if (n > 0) std::memcpy(destination, source, n);
    return destination;
}

bool CCompressFileBase::Create(const std::string&, bool)
{
    Close();
    return false;
}

int CCompressFileBase::Open(const std::string& path)
{
    // The old block must go before _Load runs, because _SetBlock overwrites m_Data without freeing
    // it.
    Close();
    const int result = _Load(path);
    Rewind();
    return result;
}

void CCompressFileBase::Close()
{
    // Runs while m_Data still holds the block, as the subclass frees it through that pointer.
    _Unload();
    m_Data = nullptr;
    m_Size = 0;
    m_ReadPointer = nullptr;
    m_Position = 0;
}

DWORD CCompressFileBase::Read(void* buffer, DWORD elementSize, DWORD count)
{
    if (elementSize == 0 || count == 0 || m_Data == nullptr || m_Position >= m_Size) return 0;
    // In 64 bits, and never more than what is left in the block.
    const ULONGLONG wanted = static_cast<ULONGLONG>(elementSize) * count;
    const DWORD left = m_Size - m_Position;
    // A short read still takes all the bytes left but counts only whole elements. With 10 bytes
    // left, 3 elements of 4 bytes copy 10, move to the end and return 2.
    if (wanted > left) {
        FastMemCopy(buffer, m_ReadPointer, left);
        m_ReadPointer += left;
        m_Position += left;
        return left / elementSize;
    }
    FastMemCopy(buffer, m_ReadPointer, static_cast<size_t>(wanted));
    m_ReadPointer += wanted;
    m_Position += static_cast<DWORD>(wanted);
    return count;
}

DWORD CCompressFileBase::Write(const void*, DWORD, DWORD) { return 0; }

DWORD CCompressFileBase::GetSize() { return m_Size; }

bool CCompressFileBase::Seek(LONG offset, int origin)
{
    // Negative offsets work by unsigned wraparound: adding -4 as 0xFFFFFFFC to position 10 gives
    // 6.
    const auto delta = static_cast<DWORD>(offset);
    switch (origin) {
    case 0: m_Position = delta; break;
    case 1: m_Position += delta; break;
    case 2: m_Position = m_Size + delta; break;
    default: return false;
    }
    // A position past the end reads nothing; the pointer stays inside the block.
    m_ReadPointer = m_Data == nullptr ? nullptr : m_Data + (m_Position <= m_Size ? m_Position : m_Size);
    return true;
}

DWORD CCompressFileBase::Tell() { return m_Position; }

void CCompressFileBase::Rewind() { Seek(0, 0); }

// Takes over the pointer without copying, so data must stay valid until _Unload.
void CCompressFileBase::_SetBlock(BYTE* data, DWORD size)
{
    m_Data = data;
    m_Size = size;
    m_ReadPointer = data;
    m_Position = 0;
}
