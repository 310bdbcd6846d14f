#include "runtime/sin_table.h"

#include <cmath>
#include <numbers>

std::int32_t CSinTable::s_Table[512];

CSinTable::CSinTable()
{
    for (int i = 0; i < 512; ++i) {
        s_Table[i] = static_cast<std::int32_t>(std::sin(i * 2 * std::numbers::pi / 512) * 65536);
    }
}

namespace {
// Built before the ordinary static objects, so that their constructors may already use FixedSin.
__attribute__((init_priority(200))) CSinTable g_SinTable;
}  // namespace
