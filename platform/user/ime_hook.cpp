/*
 * Keeps one process-wide set of input-method callbacks behind a mutex and returns copies, so
 * callers run a hook without holding that lock.
 */
#include "platform/user/ime_hook.h"

#include <mutex>

namespace platform::user {

namespace {

std::mutex& HookLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

ImeHooks& Hooks()
{
    static ImeHooks hooks;
    return hooks;
}

}  // namespace

void SetImeHooks(const ImeHooks& hooks)
{
    std::lock_guard lock(HookLock());
    Hooks() = hooks;
}

ImeHooks GetImeHooks()
{
    std::lock_guard lock(HookLock());
    return Hooks();
}

}  // namespace platform::user
