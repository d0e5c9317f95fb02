// The numbers a script sees from orvstd.dll: result codes and the flags of
// Text::FromNumber. std.orv declares the same values as script constants;
// docs/standard-library.md explains them.
#pragma once

namespace orvstd {

// Results. Functions that give a count, a length, a handle or a value
// return it (0 or more unless the function says otherwise); a mistake
// returns one of the negative codes and shows a "WARNING" box. kNotFound is
// the one negative result without a box: a save that does not exist yet.
enum Result {
    kOk = 0,
    kArgCount = -1,  // wrong number of arguments
    kBadHandle = -2, // not a live random-generator handle
    kBadValue = -3,  // an argument is out of its range (or a null address)
    kFailed = -4,    // the system refused (a file could not be written or read)
    kNotReady = -5,  // the engine has not handed over its plug-in manager yet
    kNotFound = -6,  // no save of that name
    kTooSmall = -7   // the result does not fit in the buffer given
};

// Handle of the generator every game has (seeded from the clock at start).
const int kSharedGenerator = 0;
// How many generators Random::Create can make besides the shared one.
const int kMaxGenerators = 64;

}  // namespace orvstd
