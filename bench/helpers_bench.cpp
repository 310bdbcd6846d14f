// The random generator: one Next() per drawn value, and the state regeneration every 624 values.
#include <benchmark/benchmark.h>

#include <random>

#include "runtime/random.h"

static void BM_CRandomNext(benchmark::State& state)
{
    CRandom random;
    random.SetSeed(4357);
    for (auto _ : state) benchmark::DoNotOptimize(random.Next());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CRandomNext);

// The standard library's MT19937 beside it, as the reference for speed.
static void BM_StdMt19937(benchmark::State& state)
{
    std::mt19937 random(4357);
    for (auto _ : state) benchmark::DoNotOptimize(random());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMt19937);

BENCHMARK_MAIN();
