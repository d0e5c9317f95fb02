/*
 * Opens a decoder through the configured factory and drains it into memory, turning reads of
 * varying length into one full read or a final short one.
 */
#include "audio/sound_decoders.h"

#include "audio/decoder_factory.h"
#include "audio/sound_options.h"

SharedPtr<CAudioStream> OpenSoundDecoder(CSoundOptions* options, const char* path) {
    SharedPtr<CAudioDecoderFactory> factory;
    if (options != nullptr) factory = options->GetDecoderFactory();
    if (factory.IsEmpty()) factory = SharedPtr<CAudioDecoderFactory>(new CAudioDecoderFactory);
    SharedPtr<CAudioStream> decoder = factory->OpenDecoder(path);
    // The null stream stands in for a failed open, so callers need no empty check.
    if (decoder.IsEmpty()) decoder = SharedPtr<CAudioStream>(new CNullAudioStream);
    return decoder;
}

OrvDword ReadFully(CAudioStream& decoder, void* buffer, OrvDword bytes, bool* overrun) {
    if (overrun != nullptr) *overrun = false;
    if (buffer == nullptr) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    OrvDword got = 0;
    while (got < bytes) {
        OrvDword n = decoder.Read(out + got, bytes - got);
        // The excess is not added to got, so the result never exceeds the bytes requested.
        if (n > bytes - got) {
            // A decoder that claims more than it was given room for.
            if (overrun != nullptr) *overrun = true;
            break;
        }
        if (n == 0) break;
        got += n;
    }
    return got;
}

OrvDword ReadIntoParts(CAudioStream& decoder, void* part1, OrvDword bytes1, void* part2, OrvDword bytes2) {
    OrvDword got = ReadFully(decoder, part1, bytes1, nullptr);
    // A short first part means the decoder has stopped delivering, so the second part is left
    // untouched.
    if (got < bytes1) return got;
    return got + ReadFully(decoder, part2, bytes2, nullptr);
}
