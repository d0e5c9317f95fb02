#include "audio/ogg_vorbis_stream.h"

#include <string.h>

#include "app/debug_log.h"
#include "audio/audio_messages.h"

COggVorbisStream::COggVorbisStream()
    : m_vorbis(),
      m_info(nullptr),
      m_totalSamples(0),
      m_totalBytes(0),
      m_format(),
      m_frame(),
      m_frameOffset(0),
      m_frameSize(0) {}

COggVorbisStream::~COggVorbisStream() { Close(); }

size_t COggVorbisStream::ReadCallback(void* buffer, size_t size, size_t count, void* source) {
    if (size == 0) return 0;
    CFile& file = static_cast<COggVorbisStream*>(source)->m_file;
    int got = file.Read(buffer, (OrvDword)(size * count));
    return got > 0 ? (size_t)got / size : 0;
}

int COggVorbisStream::SeekCallback(void* source, ogg_int64_t offset, int origin) {
    CFile& file = static_cast<COggVorbisStream*>(source)->m_file;
    // vorbisfile treats only -1 as a failure, and it seeks to the very end
    // of the data, which CFile reaches only from the end.
    ogg_int64_t base = origin == SEEK_CUR ? (ogg_int64_t)file.GetPosition()
                       : origin == SEEK_END ? (ogg_int64_t)file.GetSize()
                                            : 0;
    ogg_int64_t target = base + offset;
    ogg_int64_t size = file.GetSize();
    if (target < 0 || target > size) return -1;
    int result = target == size ? file.Seek(0, ORV_FILE_END) : file.Seek((int32_t)target, ORV_FILE_BEGIN);
    return result == 0 ? 0 : -1;
}

int COggVorbisStream::CloseCallback(void* source) {
    static_cast<COggVorbisStream*>(source)->m_file.Close();
    return 0;
}

long COggVorbisStream::TellCallback(void* source) {
    return (long)static_cast<COggVorbisStream*>(source)->m_file.GetPosition();
}

int COggVorbisStream::Open(const char* path) {
    Close();
    if (m_file.OpenRead(path, false) != CFile::kOk) {
        DebugLog().Printf(audio_messages::kOggNotFound, path);
        m_file.Close();
        return kNotFound;
    }
    const ov_callbacks callbacks = {ReadCallback, SeekCallback, CloseCallback, TellCallback};
    if (ov_open_callbacks(this, &m_vorbis, nullptr, 0, callbacks) != 0) {
        // vorbisfile leaves the data source to its owner after a failed open.
        m_file.Close();
        return kNotVorbis;
    }
    m_info = ov_info(&m_vorbis, -1);
    if (m_info == nullptr) return Refuse(kNoInfo, audio_messages::kOggInfoFailed);
    // Every link is checked: the stream plays on into the next one.
    for (int link = 0; link < ov_streams(&m_vorbis); ++link) {
        const vorbis_info* info = ov_info(&m_vorbis, link);
        if (info == nullptr) return Refuse(kNoInfo, audio_messages::kOggInfoFailed);
        const FormatFault fault = CheckChannelsAndRate(info->channels, info->rate);
        if (!fault.IsFine()) {
            DebugLog().Printf(audio_messages::kOggBadFormat, fault.field, fault.value);
            return Refuse(kNoInfo, nullptr);
        }
    }
    if (!PrepareDecoding()) return Refuse(kNoInfo, audio_messages::kOggSetupFailed);
    m_format = MakePcm16Format((uint16_t)m_info->channels, (uint32_t)m_info->rate);
    // A stream without a known length (or an empty one) still opens; it just
    // delivers nothing. A length beyond what the data can hold is a damaged
    // granule position and is cut to that.
    ogg_int64_t samples = ov_pcm_total(&m_vorbis, -1);
    if (samples < 0) samples = 0;
    const ogg_int64_t most = MostSamples();
    if (samples > most) samples = most;
    ogg_int64_t bytes = samples * m_format.blockAlign;
    m_totalBytes = bytes > 0xFFFFFFFFll ? 0xFFFFFFFFu : (OrvDword)bytes;
    // The open flag is the sample count; an empty stream counts as one
    // sample so that it reads as open.
    m_totalSamples = samples > 0 ? samples : 1;
    return 0;
}

int COggVorbisStream::Refuse(int code, const char* message) {
    ov_clear(&m_vorbis);
    m_vorbis = OggVorbis_File();
    m_file.Close();
    m_info = nullptr;
    if (message != nullptr) DebugLog().WriteLine(message);
    return code;
}

bool COggVorbisStream::PrepareDecoding() {
    for (int link = 0; link < ov_streams(&m_vorbis); ++link) {
        vorbis_dsp_state dsp;
        if (vorbis_synthesis_init(&dsp, ov_info(&m_vorbis, link)) != 0) return false;
        vorbis_dsp_clear(&dsp);
    }
    return true;
}

ogg_int64_t COggVorbisStream::MostSamples() {
    long longBlock = 0;
    for (int link = 0; link < ov_streams(&m_vorbis); ++link) {
        const long block = vorbis_info_blocksize(ov_info(&m_vorbis, link), 1);
        if (block > longBlock) longBlock = block;
    }
    return (ogg_int64_t)m_file.GetSize() * (longBlock / 2);
}

void COggVorbisStream::Close() {
    if (m_totalSamples != 0) {
        ov_clear(&m_vorbis);
        m_vorbis = OggVorbis_File();
    }
    m_file.Close();
    m_info = nullptr;
    m_totalSamples = 0;
    m_totalBytes = 0;
    m_format = OrvWaveFormat();
    m_frameOffset = m_frameSize = 0;
}

OrvDword COggVorbisStream::Read(void* buffer, OrvDword bytes) {
    if (m_totalSamples == 0) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    OrvDword delivered = 0;
    // What is left of a frame split by the previous read comes first.
    if (m_frameOffset < m_frameSize) {
        OrvDword n = m_frameSize - m_frameOffset < bytes ? m_frameSize - m_frameOffset : bytes;
        memcpy(out, m_frame + m_frameOffset, n);
        m_frameOffset += n;
        delivered += n;
    }
    // ov_read hands out at most one packet per call; a hole in the data is
    // reported once and skipped, any other error ends the read.
    while (bytes - delivered >= m_format.blockAlign) {
        int section = 0;
        long got = ov_read(&m_vorbis, reinterpret_cast<char*>(out + delivered), (int)(bytes - delivered), 0, 2, 1,
                           &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) return delivered;
        delivered += (OrvDword)got;
    }
    if (delivered < bytes) delivered += ReadPartialFrame(out + delivered, bytes - delivered);
    return delivered;
}

uint32_t COggVorbisStream::ReadPartialFrame(uint8_t* out, uint32_t bytes) {
    m_frameOffset = m_frameSize = 0;
    for (;;) {
        int section = 0;
        long got = ov_read(&m_vorbis, reinterpret_cast<char*>(m_frame), m_format.blockAlign, 0, 2, 1, &section);
        if (got == OV_HOLE) continue;
        if (got <= 0) return 0;
        m_frameSize = (uint32_t)got;
        break;
    }
    uint32_t n = bytes < m_frameSize ? bytes : m_frameSize;
    memcpy(out, m_frame, n);
    m_frameOffset = n;
    return n;
}

const OrvWaveFormat* COggVorbisStream::GetFormat() { return m_totalSamples != 0 ? &m_format : nullptr; }

OrvDword COggVorbisStream::GetLength() { return m_totalBytes; }

int COggVorbisStream::Seek(OrvDword ms) {
    if (m_totalSamples == 0) return kSeekNotOpen;
    const ogg_int64_t rate = m_format.samplesPerSec;
    // Past the stream's duration.
    if ((ogg_int64_t)ms * rate > (ogg_int64_t)m_totalBytes / m_format.blockAlign * 1000) return kSeekBeyondEnd;
    m_frameOffset = m_frameSize = 0;
    if (ov_pcm_seek(&m_vorbis, rate * ms / 1000) != 0) {
        DebugLog().WriteLine(audio_messages::kOggSeekFailed);
        return kSeekRefused;
    }
    return kSeekOk;
}

int COggVorbisStream::Tell() {
    if (m_totalSamples == 0) return -1;
    ogg_int64_t sample = ov_pcm_tell(&m_vorbis);
    if (sample < 0) return 0;
    return (int)(sample * 1000 / m_format.samplesPerSec);
}
