// The condition evaluator on arbitrary text, with variables and flags bound as the game binds them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "adv/check_condition.h"
#include "game/store/save_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CSaveStore* live = [] {
        auto* store = new CSaveStore;
        store->SetIntCount(1000);
        for (int i = 0; i < 1000; ++i) store->GetInt(i) = (i * 7919) % 201 - 100 + (i == 999 ? INT32_MIN : 0);
        return store;
    }();
    CCheckCondition condition;
    condition.SetVariableStore(live, 50);
    condition.SetFlagStore(live, 0);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool result = condition.IsCondition(text);
    // The same text in parentheses decides the same way when it evaluates at all.
    std::string substituted;
    if (condition.Substitute(text, substituted) && text.find_first_of("()") == std::string::npos &&
        condition.IsCondition("(" + text + ")") != result)
        __builtin_trap();
    return 0;
}
