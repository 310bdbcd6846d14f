// The choice-history file "save\read\selection.sav" on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/store/choice_history.h"

// The round trip runs even when Decode reports false, so the entries kept from a damaged or
// cut-off input must also encode to bytes that decode whole and compare equal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<CChoiceHistory::Entry> entries;
    const bool whole = CChoiceHistory::Decode(data, size, entries);
    if (entries.size() > size / 8 + 1) __builtin_trap();
    const std::string again = CChoiceHistory::Encode(entries);
    std::vector<CChoiceHistory::Entry> back;
    if (!CChoiceHistory::Decode(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), back) || back != entries)
        __builtin_trap();
    (void)whole;
    return 0;
}
