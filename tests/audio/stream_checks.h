// Checks the decoder tests share: reading a stream to its end in pieces of a
// given size, the PCM format a decoder reports, whether reads of other
// sizes give the same bytes, and tables of ways an Open fails.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_stream.h"
#include "tests/audio/audio_test_support.h"

namespace audiotest {

// Everything from the current position to the end, read piece bytes at a
// time (a read that delivers more than asked fails the test).
Bytes ReadAll(CAudioStream& stream, OrvDword piece);

// format describes PCM of that layout: tag 1, the block of one frame and the
// bytes of one second computed from it. A null format fails.
void ExpectPcmFormat(const OrvWaveFormat* format, uint16_t channels, uint32_t rate, uint16_t bits);

// Reads of each piece size from the start give whole.
void ExpectSameInPieces(CAudioStream& stream, const Bytes& whole, std::initializer_list<OrvDword> pieces);

// One way a decoder's Open fails: what the file holds (or that there is
// none), the result and the lines the decoder logs.
struct OpenFailure {
    const char* what;
    Bytes file;
    int code;
    std::vector<std::string> lines;
    bool missing = false;  // no file at all
};

// Writes each case's file to path, opens it with a new decoder from make,
// and checks the result, the log lines and that the decoder is left closed:
// no format, nothing to read, no position, and Seek answers "not open".
void ExpectOpenFailures(const char* path, const std::function<std::unique_ptr<CAudioStream>()>& make,
                        const std::vector<OpenFailure>& cases);

template <class Decoder>
void ExpectOpenFailures(const char* path, const std::vector<OpenFailure>& cases) {
    ExpectOpenFailures(path, [] { return std::unique_ptr<CAudioStream>(new Decoder); }, cases);
}

}  // namespace audiotest
