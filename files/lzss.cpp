/*
 * Packs and unpacks LZSS data. A flag byte precedes each group of up to eight units, lowest bit
 * first: a set bit is a literal byte, a clear bit a two-byte reference to a string in a ring of
 * recent output. Both sides start from a zeroed ring at kFirstWrite and advance it alike, so a
 * position means the same to each. The encoder finds matches with binary search trees over the
 * ring, one for each first byte.
 */
#include "files/lzss.h"

#include <cstring>
#include <new>

namespace {
// Wraps ring indexes by AND, which needs kRingSize to be a power of two.
constexpr int kMask = CLZSS::kRingSize - 1;
}

CLZSSDecoder::~CLZSSDecoder() { FreeOutput(); }

void CLZSSDecoder::FreeOutput()
{
    delete[] m_Output;
    m_Output = nullptr;
    m_OutputSize = 0;
}

BYTE* CLZSSDecoder::AllocOutput(DWORD n)
{
    FreeOutput();
    m_Output = new (std::nothrow) BYTE[static_cast<size_t>(n) + 1];
    if (m_Output != nullptr) m_OutputSize = n;
    return m_Output;
}

// Runs the stream; sink(byte) answers false to stop at once.
template <class Sink>
void CLZSSDecoder::_Run(const BYTE* source, DWORD sourceSize, Sink sink)
{
    m_Input = source;
    m_InputCount = 0;
    m_OutputCount = 0;
    if (sourceSize == 0) return;
    // References may point at ring bytes not yet written, which the encoder takes to be zero.
    std::memset(m_Ring, 0, sizeof m_Ring);
    int r = kFirstWrite;
    unsigned flags = 0;
    auto out = [&](BYTE x) {
        if (!sink(x)) return false;
        m_Ring[r] = x;
        r = (r + 1) & kMask;
        ++m_OutputCount;
        return true;
    };
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (m_InputCount >= sourceSize) return;
            // The high bits count the units: 0xFF00 keeps bit 8 set for seven shifts, and the
            // eighth clears it and calls for a new flag byte.
            flags = source[m_InputCount++] | 0xFF00u;
        }
        if (flags & 1) {
            if (m_InputCount >= sourceSize) return;
            if (!out(source[m_InputCount++])) return;
        } else {
            if (m_InputCount + 2 > sourceSize) return;
            const int b0 = source[m_InputCount++];
            const int b1 = source[m_InputCount++];
            // Bytes 0x34, 0x12 give position 0x134 and length 2 + kMinMatch.
            const int position = b0 | ((b1 & 0xF0) << 4);
            const int length = (b1 & 0x0F) + kMinMatch;
            for (int i = 0; i < length; ++i) {
                // Byte by byte, since a reference may overlap its own output: later bytes can be
                // ones written by this loop.
                if (!out(m_Ring[(position + i) & kMask])) return;
            }
        }
    }
}

int CLZSSDecoder::Decode(const BYTE* source, DWORD sourceSize, BYTE* destination, DWORD destinationSize)
{
    if (destinationSize > 0x7FFFFFFF) return -1;  // the count must fit the answer
    bool overflow = false;
    DWORD written = 0;
    _Run(source, sourceSize, [&](BYTE x) {
        if (written >= destinationSize) {
            overflow = true;
            return false;
        }
        destination[written++] = x;
        return true;
    });
    // Only an exact fit succeeds; on -1 the destination may be partly filled.
    if (overflow || written < destinationSize) return -1;
    return static_cast<int>(written);
}

DWORD CLZSSDecoder::DecodeUnbounded(const BYTE* source, DWORD sourceSize, BYTE* destination)
{
    DWORD written = 0;
    _Run(source, sourceSize, [&](BYTE x) {
        destination[written++] = x;
        return true;
    });
    return written;
}

DWORD CLZSSDecoder::DecodeToBlock(const BYTE* source, DWORD sourceSize)
{
    // The size is not known beforehand, so the bytes gather in m_List first. An answer of 0 means
    // an empty result or a failed allocation.
    m_List.clear();
    FreeOutput();
    _Run(source, sourceSize, [&](BYTE x) {
        m_List.push_back(x);
        return true;
    });
    const auto count = static_cast<DWORD>(m_List.size());
    if (AllocOutput(count) == nullptr) return 0;
    if (count > 0) std::memcpy(m_Output, m_List.data(), count);
    m_List.clear();
    return count;
}

CLZSSEncoder::~CLZSSEncoder() { FreeOutput(); }

void CLZSSEncoder::FreeOutput()
{
    delete[] m_Output;
    m_Output = nullptr;
    m_OutputSize = 0;
}

BYTE* CLZSSEncoder::AllocOutput(DWORD n)
{
    FreeOutput();
    m_Output = new (std::nothrow) BYTE[static_cast<size_t>(n) + 1];
    if (m_Output != nullptr) m_OutputSize = n;
    return m_Output;
}

// Inserts the string at ring position r into the tree of its first byte and finds the longest
// match on the way; a match of the full length replaces the node it equals.
void CLZSSEncoder::_InsertNode(int r)
{
    int cmp = 1;
    const BYTE* key = &m_Ring[r];
    // Slots above kRingSize are the roots, with the tree in m_Right; byte 0x41 starts at kRingSize
    // + 0x42. cmp starts at 1 to take that branch.
    int p = kRingSize + 1 + key[0];
    m_Right[r] = m_Left[r] = kNoNode;
    m_MatchLength = 0;
    for (;;) {
        if (cmp >= 0) {
            if (m_Right[p] != kNoNode) {
                p = m_Right[p];
            } else {
                m_Right[p] = r;
                m_Parent[r] = p;
                return;
            }
        } else {
            if (m_Left[p] != kNoNode) {
                p = m_Left[p];
            } else {
                m_Left[p] = r;
                m_Parent[r] = p;
                return;
            }
        }
        int i = 1;
        for (; i < kMaxMatch; ++i) {
            cmp = key[i] - m_Ring[p + i];
            if (cmp != 0) break;
        }
        if (i > m_MatchLength) {
            m_MatchPosition = p;
            m_MatchLength = i;
            if (m_MatchLength >= kMaxMatch) break;
        }
    }
    // r takes over the place of p, whose string is equal; the newer copy stays in the ring longer.
    m_Parent[r] = m_Parent[p];
    m_Left[r] = m_Left[p];
    m_Right[r] = m_Right[p];
    m_Parent[m_Left[p]] = r;
    m_Parent[m_Right[p]] = r;
    if (m_Right[m_Parent[p]] == p) {
        m_Right[m_Parent[p]] = r;
    } else {
        m_Left[m_Parent[p]] = r;
    }
    m_Parent[p] = kNoNode;
}

void CLZSSEncoder::_DeleteNode(int p)
{
    if (m_Parent[p] == kNoNode) return;  // not in the tree
    int q;
    if (m_Right[p] == kNoNode) {
        q = m_Left[p];
    } else if (m_Left[p] == kNoNode) {
        q = m_Right[p];
    } else {
        // With two children, the largest node of the left subtree takes the place of p, which
        // keeps the order.
        q = m_Left[p];
        if (m_Right[q] != kNoNode) {
            do {
                q = m_Right[q];
            } while (m_Right[q] != kNoNode);
            m_Right[m_Parent[q]] = m_Left[q];
            m_Parent[m_Left[q]] = m_Parent[q];
            m_Left[q] = m_Left[p];
            m_Parent[m_Left[p]] = q;
        }
        m_Right[q] = m_Right[p];
        m_Parent[m_Right[p]] = q;
    }
    m_Parent[q] = m_Parent[p];
    if (m_Right[m_Parent[p]] == p) {
        m_Right[m_Parent[p]] = q;
    } else {
        m_Left[m_Parent[p]] = q;
    }
    m_Parent[p] = kNoNode;
}

DWORD CLZSSEncoder::Encode(const BYTE* source, DWORD sourceSize)
{
    m_List.clear();
    FreeOutput();
    m_Input = source;
    m_InputCount = 0;
    m_OutputCount = 0;
    if (sourceSize <= 16) return 0;

    for (int i = kRingSize + 1; i <= kRingSize + 256; ++i) m_Right[i] = kNoNode;
    for (int i = 0; i < kRingSize; ++i) m_Parent[i] = kNoNode;
    std::memset(m_Ring, 0, sizeof m_Ring);

    BYTE group[17];
    group[0] = 0;
    int groupLength = 1;
    BYTE mask = 1;
    int s = 0;
    int r = kFirstWrite;
    int len = 0;
    for (; len < kMaxMatch && m_InputCount < sourceSize; ++len) m_Ring[r + len] = source[m_InputCount++];
    // Strings starting in the zeros before r let data that opens with zeros match at once. The
    // insert of r then sets the match for the first turn of the loop.
    for (int i = 1; i <= kMaxMatch; ++i) _InsertNode(r - i);
    _InsertNode(r);
    while (len > 0) {
        // Near the end the ring holds old bytes past len, which must not count.
        if (m_MatchLength > len) m_MatchLength = len;
        if (m_MatchLength < kMinMatch) {
            m_MatchLength = 1;
            group[0] |= mask;
            group[groupLength++] = m_Ring[r];
        } else {
            group[groupLength++] = static_cast<BYTE>(m_MatchPosition);
            group[groupLength++] = static_cast<BYTE>(((m_MatchPosition >> 4) & 0xF0) | (m_MatchLength - kMinMatch));
        }
        mask = static_cast<BYTE>(mask << 1);
        if (mask == 0) {
            m_List.insert(m_List.end(), group, group + groupLength);
            group[0] = 0;
            groupLength = 1;
            mask = 1;
        }
        // Saved because _InsertNode overwrites m_MatchLength.
        const int lastMatchLength = m_MatchLength;
        int i = 0;
        for (; i < lastMatchLength && m_InputCount < sourceSize; ++i) {
            const BYTE c = source[m_InputCount++];
            // The string at s must leave its tree before its byte changes, as the search compares
            // ring contents.
            _DeleteNode(s);
            m_Ring[s] = c;
            // The first bytes are repeated past the end so that comparisons need no wrap.
            if (s < kMaxMatch - 1) m_Ring[s + kRingSize] = c;
            s = (s + 1) & kMask;
            r = (r + 1) & kMask;
            _InsertNode(r);
        }
        // The source is used up: after a match of 5 with 2 bytes read, three turns move on and
        // shorten len by 3.
        while (i++ < lastMatchLength) {
            _DeleteNode(s);
            s = (s + 1) & kMask;
            r = (r + 1) & kMask;
            if (--len) _InsertNode(r);
        }
    }
    // Unused flag bits stay 0; the decoder stops there because no input is left.
    if (groupLength > 1) m_List.insert(m_List.end(), group, group + groupLength);
    m_OutputCount = static_cast<DWORD>(m_List.size());
    if (AllocOutput(m_OutputCount) == nullptr) {
        m_List.clear();
        return 0;
    }
    std::memcpy(m_Output, m_List.data(), m_List.size());
    m_List.clear();
    return m_OutputSize;
}
