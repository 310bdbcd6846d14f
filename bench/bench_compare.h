// Side-by-side rates for the benchmarks that compare our routines with a library doing the same
// job. Ours and theirs are timed the same way (the best of five batches of about 20 ms each, after
// one warm-up call), so neither side gets a kinder clock. Every ratio is ours / theirs of a rate:
// above 1, ours is faster.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace bench {

// Seconds one call of fn takes, the best of five batches.
inline double SecondsPerCall(const std::function<void()>& fn)
{
    using Clock = std::chrono::steady_clock;
    fn();
    double best = 0;
    for (int batch = 0; batch < 5; ++batch) {
        long long n = 0;
        const auto start = Clock::now();
        double elapsed = 0;
        do {
            fn();
            ++n;
            elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        } while (elapsed < 0.02);
        const double perCall = elapsed / static_cast<double>(n);
        best = batch == 0 ? perCall : std::min(best, perCall);
    }
    return best;
}

// Megapixels per second of fn.
inline double Rate(const std::function<void()>& fn, double pixels) { return pixels / SecondsPerCall(fn) / 1e6; }

// The rate of fn when every call needs reset first (a destination that each draw would change):
// the time of reset alone is taken off.
inline double RateAfterReset(const std::function<void()>& fn, const std::function<void()>& reset, double pixels)
{
    const double both = SecondsPerCall([&] {
        reset();
        fn();
    });
    const double alone = SecondsPerCall(reset);
    return pixels / std::max(both - alone, 1e-9) / 1e6;
}

// Megapixels per second of memcpy over the bytes of one picture.
inline double MemcpyRate(size_t bytes, double pixels)
{
    static std::vector<unsigned char> a, b;
    if (a.size() < bytes) a.assign(bytes, 1), b.assign(bytes, 2);
    return Rate(
        [&] {
            std::memcpy(a.data(), b.data(), bytes);
            benchmark::ClobberMemory();
        },
        pixels);
}

struct Peer {
    std::string name;  // the counter is "ratio_vs_<name>"
    double rate = 0;   // megapixels per second; 0 when the peer has no such operation
};

// Runs ours in the benchmark's loop (for the framework's own time), rates it as the peers were rated
// and sets the counters: MPix/s, ms_per_frame, and ratio_vs_<peer> for each peer that has a rate,
// with best_peer_MPix/s and ratio_vs_best_peer for the fastest library, named in the label (memcpy
// is a limit, not a peer).
inline void Report(benchmark::State& state, double pixels, const std::function<void()>& ours,
                   std::initializer_list<Peer> peers, const std::function<void()>& reset = nullptr)
{
    for (auto _ : state) {
        if (reset) reset();
        ours();
    }
    const double mine = reset ? RateAfterReset(ours, reset, pixels) : Rate(ours, pixels);
    state.counters["MPix/s"] = mine;
    state.counters["ms_per_frame"] = pixels / mine / 1e3;
    double best = 0;
    std::string bestName;
    for (const Peer& peer : peers) {
        if (peer.rate <= 0) continue;
        state.counters["ratio_vs_" + peer.name] = mine / peer.rate;
        if (peer.name != "memcpy" && peer.rate > best) best = peer.rate, bestName = peer.name;
    }
    if (best > 0) {
        state.counters["best_peer_MPix/s"] = best;
        state.counters["ratio_vs_best_peer"] = mine / best;
        state.SetLabel("best peer: " + bestName);
    }
}

}  // namespace bench
