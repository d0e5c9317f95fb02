// Helpers the sounds share for getting PCM out of a decoder.
#pragma once

#include "app/shared_ptr.h"
#include "audio/audio_stream.h"

class CSoundOptions;

// The decoder for path from the options' decoder factory (the standard
// factory when there are no options or no factory); never empty.
SharedPtr<CAudioStream> OpenSoundDecoder(CSoundOptions* options, const char* path);

// Reads until bytes are delivered or the decoder has nothing more; returns
// the bytes delivered. *overrun (when given) is set if the decoder reported
// more bytes than it was asked for, which ends the read.
OrvDword ReadFully(CAudioStream& decoder, void* buffer, OrvDword bytes, bool* overrun);

// Reads into the one or two parts of a locked buffer region, in order, and
// returns the bytes delivered; null parts are skipped.
OrvDword ReadIntoParts(CAudioStream& decoder, void* part1, OrvDword bytes1, void* part2, OrvDword bytes2);
