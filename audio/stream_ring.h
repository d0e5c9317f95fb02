// The arithmetic of a streamed sound's ring buffer: positions are byte
// offsets in a ring of `ring` bytes that the play cursor goes round.
#pragma once

#include "plugin/orv_types.h"

namespace stream_ring {

// Bytes from `from` forward to `to`, going round the ring.
inline OrvDword Forward(OrvDword from, OrvDword to, OrvDword ring) {
    if (ring == 0) return 0;
    from %= ring;
    to %= ring;
    return to >= from ? to - from : ring - from + to;
}

// How many of the `wanted` bytes may be written at `write` without passing
// the play cursor `play`: never more than the ring, and cut at the cursor
// when it lies inside the region [write, write + wanted) round the ring. A
// cursor at the write position itself does not cut.
inline OrvDword Writable(OrvDword write, OrvDword play, OrvDword wanted, OrvDword ring) {
    if (wanted > ring) wanted = ring;
    const OrvDword toCursor = Forward(write, play, ring);
    if (toCursor > 0 && toCursor < wanted) wanted = toCursor;
    return wanted;
}

// Decoded bytes not yet heard: from the play cursor up to the write
// position, which may have wrapped round behind the cursor.
inline OrvDword Pending(OrvDword write, OrvDword play, OrvDword ring) {
    return write >= play ? write - play : write + ring - play;
}

}  // namespace stream_ring
