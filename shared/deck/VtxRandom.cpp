/*
 * The program-wide generator. g_seed is one global state shared by Random, Reseed and the seed
 * accessors, and every Random call advances it. Reseed takes the low 32 bits of the installed
 * counter source, which lives in a function-local static so that it exists before its first use.
 */
#include "VtxRandom.h"

#include <chrono>

namespace vtx {

namespace {

std::uint32_t g_seed = 0;

std::uint64_t DefaultCounter()
{
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

CounterSource &Source()
{
    static CounterSource source = DefaultCounter;
    return source;
}

} // namespace

int Random(int n)
{
    g_seed = g_seed * 134775813u + 1u;
    if (n <= 0)
        return 0;
    // The high 32 bits of seed * n fall in 0..n-1. Example: seed 0x80000000 with n = 6 gives 3.
    return static_cast<int>((static_cast<std::uint64_t>(g_seed) * static_cast<std::uint32_t>(n)) >>
                            32);
}

void Reseed()
{
    g_seed = static_cast<std::uint32_t>(Source()());
}

std::uint32_t RandomSeed()
{
    return g_seed;
}

void SetRandomSeed(std::uint32_t seed)
{
    g_seed = seed;
}

CounterSource SetCounterSource(CounterSource source)
{
    CounterSource previous = std::move(Source());
    Source() = source ? std::move(source) : CounterSource(DefaultCounter);
    return previous;
}

} // namespace vtx
