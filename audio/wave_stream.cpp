#include "audio/wave_stream.h"

#include <string.h>

#include "app/debug_log.h"
#include "audio/audio_messages.h"
#include "audio/riff_reader.h"
#include "audio/wave_file.h"

namespace {

const wave_file::FailureTexts kFailureTexts = {audio_messages::kWaveNotFound, audio_messages::kWaveOpenFailed,
                                               audio_messages::kWaveNoWaveChunk, audio_messages::kWaveNoFmtChunk};

}  // namespace

CWaveStream::CWaveStream()
    : m_open(false), m_format(), m_dataOffset(0), m_dataSize(0), m_length(0), m_position(0), m_bytesPerSecond(0) {}

CWaveStream::~CWaveStream() { Close(); }

int CWaveStream::Fail(int code, const char* message) {
    DebugLog().WriteLine(message);
    Close();
    return code;
}

int CWaveStream::Open(const char* path) {
    Close();
    riff::Chunk wave, fmt, data;
    const int opened = wave_file::OpenWaveFile(m_file, path, kFailureTexts, &wave, &fmt);
    if (opened != wave_file::kOk) {
        Close();
        return opened;
    }
    // 18 bytes: with a 16-byte chunk the two bytes after it land in the
    // extra-size field, which PCM ignores.
    if (!riff::ReadAt(m_file, fmt.dataOffset, &m_format, sizeof m_format)) {
        return Fail(kOpenFailed, audio_messages::kWaveOpenFailed);
    }
    if (m_format.formatTag != kWaveFormatPcm) return Fail(kNotPcm, audio_messages::kWaveNotPcm);
    // PCM the device cannot play (or whose fields contradict each other)
    // is refused here, before any buffer is sized from it.
    const FormatFault fault = CheckPlayablePcm(m_format);
    if (!fault.IsFine()) {
        DebugLog().Printf(audio_messages::kWaveBadFormat, fault.field, fault.value);
        Close();
        return kNotPcm;
    }
    if (!riff::FindChunk(m_file, wave, riff::FourCC('d', 'a', 't', 'a'), &data)) {
        return Fail(kNoDataChunk, audio_messages::kWaveNoDataChunk);
    }
    // A file cut short inside its data plays what it holds.
    if (data.available < data.size) DebugLog().Printf(audio_messages::kWaveDataTruncated, path);

    m_dataOffset = data.dataOffset;
    m_dataSize = data.available;
    m_length = m_dataSize;
    m_bytesPerSecond = m_format.avgBytesPerSec;
    m_open = true;
    m_position = 0;
    Seek(0);
    return 0;
}

void CWaveStream::Close() {
    m_file.Close();
    m_open = false;
    m_format = OrvWaveFormat();
    m_dataOffset = m_dataSize = m_length = m_position = m_bytesPerSecond = 0;
}

OrvDword CWaveStream::Read(void* buffer, OrvDword bytes) {
    if (!m_open || m_position >= m_dataSize) return 0;
    OrvDword want = bytes < m_dataSize - m_position ? bytes : m_dataSize - m_position;
    int got = m_file.Read(buffer, want);
    if (got <= 0) return 0;
    m_position += (OrvDword)got;
    return (OrvDword)got;
}

const OrvWaveFormat* CWaveStream::GetFormat() { return m_open ? &m_format : nullptr; }

OrvDword CWaveStream::GetLength() { return m_length; }

int CWaveStream::Seek(OrvDword ms) {
    if (!m_open || m_bytesPerSecond == 0) return kSeekNotOpen;
    if (ms > BytesToMs(m_dataSize, m_bytesPerSecond)) return kSeekBeyondEnd;
    OrvDword position = FloorToBlock(MsToBytes(ms, m_bytesPerSecond), m_format.blockAlign);
    if (position > m_dataSize) position = m_dataSize;
    m_position = position;
    // At the very end of the file there is nothing to position on; Read
    // answers 0 there anyway.
    if (m_position < m_dataSize) m_file.Seek((int32_t)(m_dataOffset + m_position), ORV_FILE_BEGIN);
    return kSeekOk;
}

int CWaveStream::Tell() {
    if (!m_open) return -1;
    return (int)BytesToNearestMs(m_position, m_bytesPerSecond);
}
