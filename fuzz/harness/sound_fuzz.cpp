// Sound decoders: PCM WAVE (CWaveStream) and Ogg Vorbis (COggVorbisStream),
// chosen by ORV_FUZZ_SOUND_STREAM. An opened stream is read, sought and read
// again as the streamed sounds do, up to a bounded amount of output.
#include <stddef.h>
#include <stdint.h>

#include "audio/ogg_vorbis_stream.h"
#include "audio/wave_stream.h"
#include "fuzz/harness/fuzz_scratch.h"

#ifndef ORV_FUZZ_SOUND_STREAM
#error "define ORV_FUZZ_SOUND_STREAM"
#endif

namespace {

// Decoding minutes of sound per input teaches the fuzzer nothing new.
const OrvDword kMaxBytesPerPass = 256 * 1024;

void ReadSome(CAudioStream& stream, OrvDword limit) {
    static uint8_t buffer[4096 + 16];
    OrvDword total = 0;
    // Odd sizes as well, so that partial frames are split.
    const OrvDword sizes[] = {4096, 1, 7, 1000};
    for (int i = 0; total < limit; ++i) {
        const OrvDword want = sizes[i % 4];
        const OrvDword got = stream.Read(buffer, want);
        if (got > want) __builtin_trap();  // a decoder never writes past the request
        if (got == 0) break;
        total += got;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::WriteScratch("in.snd", data, size)) return 0;
    ORV_FUZZ_SOUND_STREAM stream;
    if (stream.Open(fuzz::ScratchPath("in.snd").c_str()) != 0) return 0;
    const OrvWaveFormat* format = stream.GetFormat();
    if (format == nullptr) __builtin_trap();  // an open stream always has a format
    const OrvDword length = stream.GetLength();
    ReadSome(stream, kMaxBytesPerPass);
    stream.Tell();
    const OrvDword targets[] = {0, length / 2, length, length + 1, 0xFFFFFFFFu};
    for (OrvDword ms : targets) {
        if (stream.Seek(ms) == CAudioStream::kSeekOk) ReadSome(stream, 16 * 1024);
        stream.Tell();
    }
    stream.Close();
    return 0;
}
