// Lookup tables of the per-pixel products, built once and never freed.
#pragma once

#include <stdint.h>

struct BlendTables {
    uint8_t mul[256][256];     // mul[a][x] = x * a / 255
    uint8_t invMul[256][256];  // invMul[a][x] = x * (255 - a) / 255
    uint8_t third[768];        // third[s] = s / 3, the grey of a channel sum
};

// The process-wide tables, built on first use (also safe to call at start-up
// to build them early).
const BlendTables& GetBlendTables();
