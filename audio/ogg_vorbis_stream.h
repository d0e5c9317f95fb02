// COggVorbisStream: the decoder of Ogg Vorbis files, producing 16-bit
// signed little-endian PCM with the stream's channels and rate. The file is
// read whole into memory through CFile, so archive members decode like
// loose files.
#pragma once

#include <vorbis/vorbisfile.h>

#include "audio/audio_stream.h"
#include "plugin/CFile.h"

class COggVorbisStream : public CAudioStream {
public:
    // Open results.
    enum { kNotFound = 1, kNotVorbis = 2, kNoInfo = 3 };

    COggVorbisStream();
    ~COggVorbisStream() override;

    int Open(const char* path) override;
    void Close() override;
    OrvDword Read(void* buffer, OrvDword bytes) override;
    const OrvWaveFormat* GetFormat() override;
    OrvDword GetLength() override;
    int Seek(OrvDword ms) override;
    int Tell() override;

private:
    // vorbisfile's I/O callbacks, on this decoder's CFile.
    static size_t ReadCallback(void* buffer, size_t size, size_t count, void* source);
    static int SeekCallback(void* source, ogg_int64_t offset, int origin);
    static int CloseCallback(void* source);
    static long TellCallback(void* source);

    // Clears vorbisfile after a failed open, logs message (when given) and
    // returns code.
    int Refuse(int code, const char* message);
    // Builds every link's decoder once. libvorbis builds a link's codebooks
    // the first time a decoder is made for it and keeps them; when that
    // fails it keeps them half built (zeroed), and the next attempt, which
    // vorbisfile makes at every seek, "succeeds" with them, so that
    // decoding divides by zero. A link that fails here refuses the file.
    bool PrepareDecoding();
    // The most samples the file can hold: every audio packet costs at least
    // one byte (its lacing value) and yields at most half a long block.
    ogg_int64_t MostSamples();

    // ov_read hands out whole sample frames only; a request smaller than a
    // frame is served from one frame decoded here.
    uint32_t ReadPartialFrame(uint8_t* out, uint32_t bytes);

    CFile m_file;
    OggVorbis_File m_vorbis;
    vorbis_info* m_info;
    ogg_int64_t m_totalSamples;  // 0: closed
    OrvDword m_totalBytes;
    OrvWaveFormat m_format;
    uint8_t m_frame[2 * kMaxChannels];  // one frame
    uint32_t m_frameOffset;
    uint32_t m_frameSize;
};
