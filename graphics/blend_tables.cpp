/*
 * Fills the lookup tables by truncating integer division on the first request and hands each
 * caller a reference to that one shared copy.
 */
#include "graphics/blend_tables.h"

namespace {

BlendTables BuildTables() {
    BlendTables t;
    for (int a = 0; a < 256; ++a) {
        for (int x = 0; x < 256; ++x) {
            t.mul[a][x] = static_cast<uint8_t>(x * a / 255);
            t.invMul[a][x] = static_cast<uint8_t>(x * (255 - a) / 255);
        }
    }
    // Three channels sum to at most 765, so 768 entries cover them.
    for (int s = 0; s < 768; ++s) t.third[s] = static_cast<uint8_t>(s / 3);
    return t;
}

}  // namespace

const BlendTables& GetBlendTables() {
    static const BlendTables tables = BuildTables();
    return tables;
}
