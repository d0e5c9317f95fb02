/*
 * Expands a 32-bit seed into a four-word state and draws numbers from it. InRange turns a closed
 * int range into an unsigned offset, which Below draws from the bits of NextBits. The RandomGen
 * passed in is the only state, so the number and order of draws decide every later result.
 */
#include "random_gen.h"

namespace orvstd {

namespace {

uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

uint64_t SplitMix64(uint64_t* state) {
    uint64_t z = (*state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

RandomGen SeededGen(uint32_t seed) {
    uint64_t state = seed;
    const uint64_t a = SplitMix64(&state), b = SplitMix64(&state);
    RandomGen gen = {{static_cast<uint32_t>(a), static_cast<uint32_t>(a >> 32), static_cast<uint32_t>(b),
                      static_cast<uint32_t>(b >> 32)}};
    // An all-zero state would give zeros for ever.
    if ((gen.s[0] | gen.s[1] | gen.s[2] | gen.s[3]) == 0) gen.s[0] = 1;
    return gen;
}

uint32_t NextBits(RandomGen* gen) {
    uint32_t* s = gen->s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

uint32_t Below(RandomGen* gen, uint32_t bound) {
    uint64_t m = static_cast<uint64_t>(NextBits(gen)) * bound;
    uint32_t low = static_cast<uint32_t>(m);
    // The threshold is smaller than bound, so this test spares most draws the division. For bound
    // 6 the threshold is 4: low words 0 to 3 are drawn again.
    if (low < bound) {
        // 2^32 mod bound: products whose low word falls below it would make
        // some results one draw more likely than others.
        const uint32_t threshold = (0u - bound) % bound;
        while (low < threshold) {
            m = static_cast<uint64_t>(NextBits(gen)) * bound;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<uint32_t>(m >> 32);
}

int InRange(RandomGen* gen, int lo, int hi) {
    // Unsigned subtraction wraps: -5 .. 5 gives 10, and the whole int range gives 0xFFFFFFFF,
    // where span + 1 would become a bound of 0.
    const uint32_t span = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);  // count - 1
    const uint32_t offset = span == 0xFFFFFFFFu ? NextBits(gen) : Below(gen, span + 1);
    return static_cast<int>(static_cast<uint32_t>(lo) + offset);
}

}  // namespace orvstd
