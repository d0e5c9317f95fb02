// CWaveStream: the decoder of PCM RIFF/WAVE files. The data chunk is read
// straight from the file as it is stored, in the file's own format.
#pragma once

#include "audio/audio_stream.h"
#include "audio/wave_file.h"
#include "plugin/CFile.h"

class CWaveStream : public CAudioStream {
public:
    // Open results.
    enum {
        kNotFound = wave_file::kNotFound,
        kOpenFailed = wave_file::kOpenFailed,
        kNoWaveChunk = wave_file::kNoWaveChunk,
        kNoFmtChunk = wave_file::kNoFmtChunk,
        kNotPcm = 5,
        kNoDataChunk = 6,
    };

    CWaveStream();
    ~CWaveStream() override;

    int Open(const char* path) override;
    void Close() override;
    OrvDword Read(void* buffer, OrvDword bytes) override;
    const OrvWaveFormat* GetFormat() override;
    OrvDword GetLength() override;
    int Seek(OrvDword ms) override;
    int Tell() override;

private:
    int Fail(int code, const char* message);

    CFile m_file;
    bool m_open;
    OrvWaveFormat m_format;
    OrvDword m_dataOffset;
    OrvDword m_dataSize;
    OrvDword m_length;
    OrvDword m_position;
    OrvDword m_bytesPerSecond;
};
