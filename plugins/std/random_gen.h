// The generator behind Random::*: xoshiro128** (four 32-bit words of state,
// period 2^128 - 1), seeded from one 32-bit seed through splitmix64. Plain
// integer arithmetic: the same seed gives the same numbers on every machine.
#pragma once

#include <stdint.h>

namespace orvstd {

// splitmix64: each call advances *state and returns its next output.
uint64_t SplitMix64(uint64_t* state);

struct RandomGen {
    uint32_t s[4];
};

// The state for a seed: two outputs of splitmix64 started at the seed (as an
// unsigned 32-bit number), low word first.
RandomGen SeededGen(uint32_t seed);

// The next 32 random bits.
uint32_t NextBits(RandomGen* gen);

// Uniform in 0 .. bound - 1 (bound > 0), without modulo bias: the high word
// of a 32 x 32-bit product, drawing again in the rare case that would favour
// some results (Lemire's method).
uint32_t Below(RandomGen* gen, uint32_t bound);

// Uniform in lo .. hi, both included (lo <= hi); the whole int range works.
int InRange(RandomGen* gen, int lo, int hi);

}  // namespace orvstd
