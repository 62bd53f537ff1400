#pragma once
// The program-wide random generator: a 32-bit linear congruential generator, reseeded
// from the high-resolution counter. The counter is replaceable so that tests and replays
// get reproducible shuffles.

#include <cstdint>
#include <functional>

namespace vtx {

// seed := seed * 134775813 + 1 (mod 2^32); returns the high 32 bits of seed * n, a value
// in 0..n-1. n <= 0 advances the seed and returns 0.
int Random(int n);

// The seed := the low 32 bits of the counter.
void Reseed();

std::uint32_t RandomSeed();
void SetRandomSeed(std::uint32_t seed);

// Where Reseed reads the counter. The default is the monotonic high-resolution clock.
using CounterSource = std::function<std::uint64_t()>;
// Installs a source (an empty function restores the default); returns the previous one.
CounterSource SetCounterSource(CounterSource source);

// Installs a counter source for the lifetime of a scope and restores the previous one.
class ScopedCounterSource
{
public:
    explicit ScopedCounterSource(CounterSource source)
        : m_previous(SetCounterSource(std::move(source)))
    {
    }
    ~ScopedCounterSource() { SetCounterSource(std::move(m_previous)); }
    ScopedCounterSource(const ScopedCounterSource &) = delete;
    ScopedCounterSource &operator=(const ScopedCounterSource &) = delete;

private:
    CounterSource m_previous;
};

} // namespace vtx
