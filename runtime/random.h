// The Mersenne Twister MT19937 with the seeding of its 1998 reference code (sgenrand), so that a
// seed gives the reference output (4357: 3510405877, 4290933890, 2191955339, ...). No lock: one generator belongs to one thread at a time.
#pragma once

#include "platform/types.h"

class CRandom {
public:
    // Seeded with timeGetTime(): two generators built in the same millisecond agree.
    CRandom();
    virtual ~CRandom() = default;

    void SetSeed(DWORD seed);
    DWORD Next()
    {
        if (m_Index >= kStateSize) _Generate();
        DWORD y = m_State[m_Index++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9D2C5680u;
        y ^= (y << 15) & 0xEFC60000u;
        y ^= y >> 18;
        return y;
    }
    // Next() modulo n; 0 for n = 0 without drawing.
    DWORD Rand(DWORD n) { return n == 0 ? 0 : Next() % n; }

private:
    static constexpr int kStateSize = 624;
    void _Generate();

    DWORD m_State[kStateSize];
    int m_Index;
};
