#pragma once
// A small seeded generator for randomised tests: the same seed gives the same
// cases on every machine, so a failure can be replayed.

#include <cstdint>

namespace feedra_testing {

struct XorShift64 {
    explicit XorShift64(uint64_t seed) : state(seed) {}
    uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    // A value in [0, n), n > 0.
    long long below(long long n) { return static_cast<long long>(next() % static_cast<uint64_t>(n)); }
    uint64_t state;
};

}  // namespace feedra_testing
