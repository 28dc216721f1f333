#pragma once

// A small timing harness for side-by-side measurements on a shared machine, where a sample
// is often slowed by a neighbour. Contenders are sampled in turn (ours, anchor, ours,
// anchor, ...) so that a busy spell hits them alike. A round takes a few short samples of
// each contender and keeps each one's fastest (the least disturbed); the figure is the
// median of those over all rounds. Every sample times enough calls to last about
// `sampleSeconds`.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace arkelo::bench {

struct Contender {
    std::string name;
    std::function<void()> call;
    double nsPerCall = 0;  // filled in by measure()
};

inline double nsPerCall(const std::function<void()> &call, long calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (long i = 0; i < calls; ++i)
        call();
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / static_cast<double>(calls);
}

inline void measure(std::vector<Contender> &contenders, int rounds = 15, double sampleSeconds = 0.001)
{
    constexpr int SamplesPerRound = 5;
    // Calls before any timing: caches, lazy set-up, and first touches of fresh memory, which on
    // these VMs can cost more than a whole sample. A contender that allocates a large block
    // takes two calls to settle (mmap, then heap growth); sized on such a call, samples would
    // hold one call each, timed right after another contender has evicted the caches.
    constexpr int WarmUpCalls = 3;
    std::vector<long> calls;
    for (Contender &c : contenders) {
        for (int i = 0; i < WarmUpCalls; ++i)
            c.call();
        long n = 1;
        while (nsPerCall(c.call, n) * static_cast<double>(n) < sampleSeconds * 1e9)
            n *= 2;
        calls.push_back(n);
    }
    std::vector<std::vector<double>> bestOfRound(contenders.size());
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> best(contenders.size(), 1e300);
        for (int s = 0; s < SamplesPerRound; ++s)
            for (size_t i = 0; i < contenders.size(); ++i)
                best[i] = std::min(best[i], nsPerCall(contenders[i].call, calls[i]));
        for (size_t i = 0; i < contenders.size(); ++i)
            bestOfRound[i].push_back(best[i]);
    }
    for (size_t i = 0; i < contenders.size(); ++i) {
        auto &t = bestOfRound[i];
        std::nth_element(t.begin(), t.begin() + static_cast<long>(t.size() / 2), t.end());
        contenders[i].nsPerCall = t[t.size() / 2];
    }
}

// Keeps the compiler from discarding a result.
template <typename T>
inline void keep(const T &value)
{
    asm volatile("" : : "r,m"(value) : "memory");
}

// "ratio <name> <value> target >= <target>" (a negative target prints "target none").
inline void printRatio(const std::string &name, double value, double target)
{
    if (target < 0)
        std::printf("ratio %s %.2f target none\n", name.c_str(), value);
    else
        std::printf("ratio %s %.2f target >= %.1f\n", name.c_str(), value, target);
}

} // namespace arkelo::bench
