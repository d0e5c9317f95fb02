// Integer trigonometry and roots for Math::*: the same numbers on every
// machine, since no floating point runs when a game calls them. Angles are
// in 1/4096 of a turn (kTurn); sines and cosines are scaled by 4096 (kOne).
#pragma once

#include <stdint.h>

namespace orvstd {

const int kTurn = 4096;  // a full circle; a right angle is 1024
const int kOne = 4096;   // the sine of a right angle

// Any angle (reduced modulo kTurn, negative ones too) -> -4096 .. 4096:
// round(4096 * sin(2 * pi * angle / 4096)), from a table made when the
// plug-in is compiled.
int Sine(int angle);
int Cosine(int angle);

// The angle of the point (x, y) seen from the origin, 0 .. 4095, the unit
// nearest to the true angle: Atan2(0, 1) = 0, Atan2(1, 0) = 1024. (0, 0)
// gives 0. Cosine and Sine of the result point the same way as (x, y).
int Atan2(int y, int x);

// floor(sqrt(n)), exact for every 64-bit n.
uint32_t Isqrt(uint64_t n);

// floor(sqrt(dx * dx + dy * dy)) computed in 64 bits, at most INT32_MAX.
int Distance(int dx, int dy);

// |v|; INT32_MIN (which has no positive counterpart) gives INT32_MAX.
int Abs(int v);

}  // namespace orvstd
