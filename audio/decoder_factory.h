// CAudioDecoderFactory: picks the decoder for a sound file. Ogg Vorbis is
// tried first, then PCM WAVE, then compressed WAVE through the ACM; each
// failed attempt writes its own lines to the debug log. The result is never
// empty: when nothing opens it is the null decoder (GetFormat null).
#pragma once

#include "app/shared_ptr.h"
#include "audio/audio_stream.h"

class CAudioDecoderFactory {
public:
    /* 0 */ virtual ~CAudioDecoderFactory() {}
    /* 1 */ virtual SharedPtr<CAudioStream> OpenDecoder(const char* path);
};
