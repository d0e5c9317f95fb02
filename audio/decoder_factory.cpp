/*
 * Probes the path once, then offers it to a fresh decoder of each kind until one Open returns 0,
 * with the null decoder as the last resort.
 */
#include "audio/decoder_factory.h"

#include "audio/acm_stream.h"
#include "audio/ogg_vorbis_stream.h"
#include "audio/wave_stream.h"
#include "plugin/CFile.h"

namespace {

template <class Decoder>
SharedPtr<CAudioStream> TryOpen(const char* path) {
    SharedPtr<CAudioStream> decoder(new Decoder);
    if (decoder->Open(path) == 0) return decoder;
    return SharedPtr<CAudioStream>();
}

}  // namespace

SharedPtr<CAudioStream> CAudioDecoderFactory::OpenDecoder(const char* path) {
    {
        // A path that cannot be opened goes straight to the null decoder, without three failed
        // attempts and their log lines. The inner scope ends the probe before a decoder opens the
        // file.
        CFile probe;
        if (probe.Open(path, ORV_GENERIC_READ, ORV_OPEN_EXISTING, ORV_FILE_SHARE_READ | ORV_FILE_SHARE_WRITE,
                       ORV_FILE_ATTRIBUTE_NORMAL) != CFile::kOk) {
            return SharedPtr<CAudioStream>(new CNullAudioStream);
        }
    }
    SharedPtr<CAudioStream> decoder = TryOpen<COggVorbisStream>(path);
    if (decoder.IsEmpty()) decoder = TryOpen<CWaveStream>(path);
    if (decoder.IsEmpty()) decoder = TryOpen<CACMStream>(path);
    if (decoder.IsEmpty()) decoder = SharedPtr<CAudioStream>(new CNullAudioStream);
    return decoder;
}
