#include "runtime/random.h"

#include "platform/winmm/winmm.h"

CRandom::CRandom() { SetSeed(timeGetTime()); }

// The reference code's seeding (line 25 of Knuth's table of multipliers): word 0 is the seed and
// each further word 69069 times the one before.
void CRandom::SetSeed(DWORD seed)
{
    m_State[0] = seed;
    for (int i = 1; i < kStateSize; ++i) m_State[i] = 69069u * m_State[i - 1];
    m_Index = kStateSize;
}

void CRandom::_Generate()
{
    constexpr int kShift = 397;
    constexpr DWORD kMatrix = 0x9908B0DFu;
    constexpr DWORD kUpper = 0x80000000u;
    constexpr DWORD kLower = 0x7FFFFFFFu;
    auto twist = [](DWORD upper, DWORD lower, DWORD far) {
        const DWORD y = (upper & kUpper) | (lower & kLower);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrix : 0u);
    };
    int k = 0;
    for (; k < kStateSize - kShift; ++k) m_State[k] = twist(m_State[k], m_State[k + 1], m_State[k + kShift]);
    for (; k < kStateSize - 1; ++k) m_State[k] = twist(m_State[k], m_State[k + 1], m_State[k + kShift - kStateSize]);
    m_State[kStateSize - 1] = twist(m_State[kStateSize - 1], m_State[0], m_State[kShift - 1]);
    m_Index = 0;
}
