// Decodes an Ogg Vorbis file to the end with the engine's decoder,
// COggVorbisStream, the way a streamed sound's worker pulls it: Read in
// pieces of half a second of PCM. Prints the PCM bytes and seconds of sound;
// with --sum also an FNV-1a checksum of the bytes, so that the output can be
// compared with another decoder's (left out of timed runs: it costs about as
// much as writing the bytes out).
//
//   sound_decode_bench [--sum] FILE.ogg [PIECE_BYTES]
//
// Run by bench/sound/run.sh, timed and counted against oggdec.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio/ogg_vorbis_stream.h"

int main(int argc, char** argv) {
    const bool sum = argc > 1 && strcmp(argv[1], "--sum") == 0;
    if (sum) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        fprintf(stderr, "usage: sound_decode_bench [--sum] FILE.ogg [PIECE_BYTES]\n");
        return 2;
    }
    COggVorbisStream decoder;
    if (decoder.Open(argv[1]) != 0) {
        fprintf(stderr, "sound_decode_bench: %s is not an Ogg Vorbis file\n", argv[1]);
        return 1;
    }
    const OrvWaveFormat* format = decoder.GetFormat();
    // Half a second, whole frames: what the worker asks for at a time.
    uint32_t piece = format->avgBytesPerSec / 2 / format->blockAlign * format->blockAlign;
    if (argc > 2) piece = (uint32_t)strtoul(argv[2], nullptr, 10);
    if (piece == 0) piece = format->blockAlign;
    std::vector<uint8_t> buffer(piece);

    uint64_t total = 0;
    uint32_t hash = 2166136261u;
    for (;;) {
        const OrvDword got = decoder.Read(buffer.data(), piece);
        if (got == 0) break;
        if (sum) {
            for (OrvDword i = 0; i < got; ++i) hash = (hash ^ buffer[i]) * 16777619u;
        }
        total += got;
    }
    printf("%llu bytes %.3f s", (unsigned long long)total, (double)total / format->avgBytesPerSec);
    if (sum) printf(" fnv1a %08x", hash);
    printf("\n");
    return total == decoder.GetLength() ? 0 : 1;
}
