// Sound decoders: PCM WAVE (CWaveStream) and Ogg Vorbis (COggVorbisStream),
// chosen by ORV_FUZZ_SOUND_STREAM. An opened stream must describe a format
// the sound device plays. It is then read twice, up to a bounded amount of
// output each time:
//  - as a streamed sound reads it: a seek to the start before the first
//    read, the first third of the ring, refills of half a second up to the
//    rest of the ring, a rewind at the end (looping) and the same again;
//  - opened afresh, as a static sound reads it (from the open state, no
//    seek first), in odd piece sizes, then sought to the middle, the end
//    and past it.
#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "audio/ogg_vorbis_stream.h"
#include "audio/wave_stream.h"
#include "fuzz/harness/fuzz_scratch.h"

#ifndef ORV_FUZZ_SOUND_STREAM
#error "define ORV_FUZZ_SOUND_STREAM"
#endif

namespace {

// Decoding minutes of sound per input teaches the fuzzer nothing new.
const OrvDword kMaxBytesPerPass = 256 * 1024;
// Seconds of sound in a streamed sound's ring.
const OrvDword kRingSeconds = 3;

// Reads want bytes into buffer; a decoder never delivers more than asked.
OrvDword ReadChecked(CAudioStream& stream, uint8_t* buffer, OrvDword want) {
    const OrvDword got = stream.Read(buffer, want);
    if (got > want) __builtin_trap();
    return got;
}

void ReadSome(CAudioStream& stream, OrvDword limit) {
    static uint8_t buffer[4096 + 16];
    OrvDword total = 0;
    // Odd sizes as well, so that partial frames are split.
    const OrvDword sizes[] = {4096, 1, 7, 1000};
    for (int i = 0; total < limit; ++i) {
        const OrvDword got = ReadChecked(stream, buffer, sizes[i % 4]);
        if (got == 0) break;
        total += got;
    }
}

// The streamed sound's pattern on a stream just opened.
void ReadStreamed(CAudioStream& stream, const OrvWaveFormat& format) {
    // The format is playable, so three seconds of it fit in 32 bits.
    const OrvDword ring = FloorToBlock(kRingSeconds * format.avgBytesPerSec, format.blockAlign);
    const OrvDword third = FloorToBlock(ring / kRingSeconds, format.blockAlign);
    const OrvDword half = format.avgBytesPerSec / 2;
    static std::vector<uint8_t> buffer;
    buffer.resize(ring);
    // The first third, then refills of what the cursor freed: half a second
    // at least, at most what is left of the ring; not always whole frames.
    const OrvDword pieces[] = {half, ring - third, half + 1, ring};
    for (int pass = 0; pass < 2; ++pass) {
        stream.Seek(0);
        OrvDword total = ReadChecked(stream, buffer.data(), third);
        for (int i = 0; total < kMaxBytesPerPass; ++i) {
            const OrvDword got = ReadChecked(stream, buffer.data(), pieces[i % 4]);
            if (got == 0) break;
            total += got;
        }
    }
}

}  // namespace

// vorbisfile itself leaks a few bytes (a link's serial number list) when it
// refuses a chained file whose later link is damaged; the engine cannot
// free them. The library has no frame pointers, so the report only names
// its module: blocks vorbisfile allocates itself are not reported. An open
// file that is never cleared still shows, through the codec set-up that
// libvorbis allocates for it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libvorbisfile.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::WriteScratch("in.snd", data, size)) return 0;
    const std::string path = fuzz::ScratchPath("in.snd");
    {
        ORV_FUZZ_SOUND_STREAM stream;
        if (stream.Open(path.c_str()) != 0) return 0;
        const OrvWaveFormat* format = stream.GetFormat();
        if (format == nullptr) __builtin_trap();  // an open stream always has a format
        if (!CheckPlayablePcm(*format).IsFine()) __builtin_trap();  // and one the device plays
        ReadStreamed(stream, *format);
        stream.Tell();
    }
    ORV_FUZZ_SOUND_STREAM stream;
    if (stream.Open(path.c_str()) != 0) __builtin_trap();  // the same file opens again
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
