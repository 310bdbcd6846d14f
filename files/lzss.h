// The LZSS codec: a 4096-byte ring that starts zero-filled with its write position at 4078,
// matches of 3 to 18 bytes. The stream is groups of one flag byte (bits used from the lowest up, 1
// for a literal byte, 0 for a match) and up to eight items; a match is two bytes b0, b1 naming the
// absolute ring position b0 | (b1 & 0xF0) << 4 and the length (b1 & 0x0F) + 3.
#pragma once

#include <vector>

#include "platform/types.h"

class CLZSS {
public:
    static constexpr int kRingSize = 4096;      // N
    static constexpr int kMaxMatch = 18;        // F
    static constexpr int kMinMatch = 3;         // matches longer than 2 bytes
    static constexpr int kFirstWrite = kRingSize - kMaxMatch;  // 4078
    static constexpr int kNoNode = kRingSize;

    CLZSS() = default;
    virtual ~CLZSS() = default;

protected:
    // The F - 1 bytes after the ring mirror its first bytes for the encoder's comparisons.
    BYTE m_Ring[kRingSize + kMaxMatch - 1] = {};
    int m_MatchPosition = 0;
    int m_MatchLength = 0;
    DWORD m_OutputCount = 0;
    int m_Parent[kRingSize + 1] = {};
    int m_Left[kRingSize + 1] = {};
    int m_Right[kRingSize + 257] = {};  // the last 256 are the roots, one per first byte
};

class CLZSSDecoder : public CLZSS {
public:
    CLZSSDecoder() = default;
    ~CLZSSDecoder() override;

    // Bytes written, or -1 when the stream would produce more than destinationSize bytes or fewer.
    // Never writes more than destinationSize bytes; a truncated stream ends at its last whole item.
    int Decode(const BYTE* source, DWORD sourceSize, BYTE* destination, DWORD destinationSize);
    // No limit: the caller's buffer must hold everything the stream produces (up to about nine
    // times its size).
    DWORD DecodeUnbounded(const BYTE* source, DWORD sourceSize, BYTE* destination);
    // Into an owned block (count + 1 bytes); answers the count.
    DWORD DecodeToBlock(const BYTE* source, DWORD sourceSize);
    BYTE* GetOutput() const { return m_Output; }
    DWORD GetOutputSize() const { return m_OutputSize; }
    void FreeOutput();
    BYTE* AllocOutput(DWORD n);

private:
    template <class Sink>
    void _Run(const BYTE* source, DWORD sourceSize, Sink sink);

    const BYTE* m_Input = nullptr;
    DWORD m_InputCount = 0;
    BYTE* m_Output = nullptr;
    DWORD m_OutputSize = 0;
    std::vector<BYTE> m_List;
};

class CLZSSEncoder : public CLZSS {
public:
    CLZSSEncoder() = default;
    ~CLZSSEncoder() override;

    // The size of the stream, which goes to an owned block (size + 1 bytes). A source of 16 bytes
    // or fewer is not encoded (0, no block).
    DWORD Encode(const BYTE* source, DWORD sourceSize);
    BYTE* GetOutput() const { return m_Output; }
    DWORD GetOutputSize() const { return m_OutputSize; }
    void FreeOutput();
    BYTE* AllocOutput(DWORD n);

private:
    void _InsertNode(int r);
    void _DeleteNode(int p);

    const BYTE* m_Input = nullptr;
    DWORD m_InputCount = 0;
    BYTE* m_Output = nullptr;
    DWORD m_OutputSize = 0;
    std::vector<BYTE> m_List;
};
