// Sine in 16.16 fixed point of an angle in 512 steps per turn, from a table filled before main.
#pragma once

#include <cstdint>

class CSinTable {
public:
    CSinTable();
    virtual ~CSinTable() = default;

    // Entry i: sin(i x 2 x pi / 512) x 65536, truncated toward zero.
    static std::int32_t s_Table[512];
};

// Any angle, negative ones included, is taken modulo 512; a cosine is FixedSin(angle + 128).
inline int FixedSin(int angle) { return CSinTable::s_Table[static_cast<unsigned>(angle) & 511u]; }
