#pragma once
// The random numbers of one paper run: one 64-bit generator (splitmix64), seeded once, and
// the explicit conversion of its top 53 bits to a number in [0, 1). The standard library's
// distributions differ between libraries, so a seed gives the same draws everywhere.

#include <cstdint>

namespace audit {

class RandomSource {
public:
    explicit RandomSource(std::uint64_t seed) : state_(seed) {}
    // Seeded from the clock, as a run that is not asked to repeat a sample is.
    static RandomSource fromClock();

    std::uint64_t nextBits() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1): 53 bits over 2^53.
    double next() { return double(nextBits() >> 11) * (1.0 / 9007199254740992.0); }

private:
    std::uint64_t state_;
};

} // namespace audit
