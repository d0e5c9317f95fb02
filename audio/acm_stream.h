// CACMStream: the decoder of compressed WAVE files (IMA ADPCM, MS ADPCM and
// whatever else an installed ACM driver converts), producing 16-bit PCM with
// the source's channels and rate. The compressed data is read from the file
// one group of source blocks at a time and converted as it is needed.
#pragma once

#include <vector>

#include "audio/acm_codec.h"
#include "audio/audio_stream.h"
#include "audio/wave_file.h"
#include "plugin/CFile.h"

class CACMStream : public CAudioStream {
public:
    // Open results.
    enum {
        kNotFound = wave_file::kNotFound,
        kOpenFailed = wave_file::kOpenFailed,
        kNoWaveChunk = wave_file::kNoWaveChunk,
        kNoFmtChunk = wave_file::kNoFmtChunk,
        kNoDataChunk = 5,
        kNoDriver = 6,
        kStreamOpenFailed = 7,
        kTotalSizeFailed = 8,
        kBlockSizeFailed = 9,
        kPrepareFailed = 10,
    };
    // Source blocks converted at a time.
    static const OrvDword kBlocksPerConversion = 8;

    CACMStream();
    ~CACMStream() override;

    int Open(const char* path) override;
    void Close() override;
    OrvDword Read(void* buffer, OrvDword bytes) override;
    const OrvWaveFormat* GetFormat() override;
    OrvDword GetLength() override;
    int Seek(OrvDword ms) override;
    int Tell() override;

private:
    int Fail(int code, const char* message);
    // Reads and converts the next group of source blocks; false at the end
    // of the data or on a conversion failure (*failed tells which).
    bool Refill(bool* failed);

    CFile m_file;
    std::vector<uint8_t> m_sourceFormat;  // the whole fmt chunk, at least 18 bytes
    OrvWaveFormat m_format;               // the PCM produced
    acm::Converter* m_converter;
    std::vector<uint8_t> m_sourceBuffer;
    std::vector<uint8_t> m_destinationBuffer;
    OrvDword m_dataOffset;
    OrvDword m_dataSize;
    OrvDword m_sourcePosition;  // next source byte to convert, within the data
    OrvDword m_total;           // PCM bytes of the whole data
    OrvDword m_lengthMs;
    OrvDword m_pcmPosition;     // PCM bytes delivered since the start
    OrvDword m_readOffset;      // next byte to deliver in the destination buffer
    OrvDword m_filled;          // converted bytes in the destination buffer
};
