#include "audio/wave_file.h"

#include <stdint.h>

#include "app/debug_log.h"
#include "plugin/CFile.h"

namespace wave_file {

int OpenWaveFile(CFile& file, const char* path, const FailureTexts& texts, riff::Chunk* wave, riff::Chunk* fmt) {
    if (file.OpenRead(path, true) != CFile::kOk) {
        DebugLog().Printf(texts.notFound, path);
        return kNotFound;
    }
    // The chunks are found by reading the file itself, whether it is on disk
    // or held in memory (an archive member), so both behave the same.
    uint8_t probe[1];
    if (file.GetSize() > 0 && !riff::ReadAt(file, 0, probe, 1)) {
        DebugLog().WriteLine(texts.openFailed);
        return kOpenFailed;
    }
    if (!riff::FindForm(file, riff::FourCC('W', 'A', 'V', 'E'), wave)) {
        DebugLog().WriteLine(texts.noWaveChunk);
        return kNoWaveChunk;
    }
    // A fmt chunk shorter than the 16 bytes of a PCM format describes
    // nothing that could be played.
    if (!riff::FindChunk(file, *wave, riff::FourCC('f', 'm', 't', ' '), fmt) || fmt->size < 16 ||
        fmt->available < 16) {
        DebugLog().WriteLine(texts.noFmtChunk);
        return kNoFmtChunk;
    }
    return kOk;
}

}  // namespace wave_file
