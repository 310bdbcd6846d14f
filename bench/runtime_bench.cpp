// The runtime's hot paths: the counted lock, a lazily built singleton's getter, and one pass of the
// timer thread. Each sits beside the standard library's nearest equivalent for scale.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>

#include "platform/kernel/time.h"
#include "runtime/lock.h"
#include "runtime/timer_thread.h"

namespace {

void CriticalSectionEnterLeave(benchmark::State& state)
{
    CCriticalSection section;
    for (auto _ : state) {
        section.Enter();
        section.Leave();
    }
}
BENCHMARK(CriticalSectionEnterLeave);

void CriticalLockScope(benchmark::State& state)
{
    CCriticalSection section;
    for (auto _ : state) {
        CCriticalLock lock(&section);
        benchmark::DoNotOptimize(&lock);
    }
}
BENCHMARK(CriticalLockScope);

void StdRecursiveMutexLockUnlock(benchmark::State& state)
{
    std::recursive_mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        mutex.unlock();
    }
}
BENCHMARK(StdRecursiveMutexLockUnlock);

struct Registry {
    int value = 1;
};

void LazySingletonGetInstance(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(CLazySingleton<Registry>::GetInstance());
}
BENCHMARK(LazySingletonGetInstance);


std::atomic<DWORD> g_Now{1000};
DWORD FrozenClock() { return g_Now.load(std::memory_order_relaxed); }

class Tick : public function_callback {
public:
    void operator()() override { ++calls; }
    void inner_bind(void*) override {}
    int calls = 0;
};

// The timer loop's pass, run here on the benchmark's thread with the timer thread itself stopped.
class PassTimerThread : public CTimerThread {
public:
    PassTimerThread() { StopAndWait(); }
    DWORD Pass() { return _RunPass(); }
};

// range(0): 0 = no timer due (every entry only checked), 1 = every timer due and fired.
void TimerPassOver100Timers(benchmark::State& state)
{
    platform::SetTestClock(&FrozenClock);
    {
        PassTimerThread timers;
        const bool due = state.range(0) != 0;
        for (int i = 0; i < 100; ++i) timers.AddTimer(new Tick, due ? 0 : 100000, due ? 0 : 100000, 0);
        for (auto _ : state) benchmark::DoNotOptimize(timers.Pass());
        state.SetItemsProcessed(state.iterations() * 100);
    }
    platform::SetTestClock(nullptr);
}
BENCHMARK(TimerPassOver100Timers)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
