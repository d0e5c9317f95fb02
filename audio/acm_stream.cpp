/*
 * Decodes a compressed WAVE file to 16-bit PCM on demand through the ACM. Open finds the chunks,
 * checks the source format, opens the converter and prepares one source and one destination
 * buffer. Read copies from the destination buffer and calls Refill whenever that is used up.
 * m_sourcePosition counts compressed bytes taken from the data chunk and m_pcmPosition the PCM
 * bytes delivered; Seek sets both to the start of the same source block. Close puts the object
 * back into its unopened state, and a failed Open ends there too.
 */
#include "audio/acm_stream.h"

#include <string.h>

#include "app/debug_log.h"
#include "audio/audio_messages.h"
#include "audio/riff_reader.h"
#include "audio/wave_file.h"

namespace {

// A fmt chunk is at most a WAVEFORMATEX with 65535 extra bytes.
const uint32_t kMaxFormatBytes = 18 + 65535;

const wave_file::FailureTexts kFailureTexts = {audio_messages::kAcmNotFound, audio_messages::kAcmOpenFailed,
                                               audio_messages::kAcmNoWaveChunk, audio_messages::kAcmNoFmtChunk};

}  // namespace

CACMStream::CACMStream()
    : m_format(),
      m_converter(nullptr),
      m_dataOffset(0),
      m_dataSize(0),
      m_sourcePosition(0),
      m_total(0),
      m_lengthMs(0),
      m_pcmPosition(0),
      m_readOffset(0),
      m_filled(0) {}

CACMStream::~CACMStream() { Close(); }

// Closes whatever Open had set up so far and hands the code back, so that a failing step is a
// single return statement.
int CACMStream::Fail(int code, const char* message) {
    DebugLog().WriteLine(message);
    Close();
    return code;
}

int CACMStream::Open(const char* path) {
    Close();
    riff::Chunk wave, fmt, data;
    const int opened = wave_file::OpenWaveFile(m_file, path, kFailureTexts, &wave, &fmt);
    if (opened != wave_file::kOk) {
        Close();
        return opened;
    }
    // The whole chunk, at least 18 bytes, and never fewer bytes than the
    // extra-size field announces: the ACM reads that many after the format.
    uint32_t formatBytes = fmt.available < kMaxFormatBytes ? fmt.available : kMaxFormatBytes;
    // A 16-byte fmt chunk becomes 18 bytes, and the two added zeros read as an extra size of 0.
    m_sourceFormat.assign(formatBytes < 18 ? 18 : formatBytes, 0);
    if (!riff::ReadAt(m_file, fmt.dataOffset, m_sourceFormat.data(), formatBytes)) {
        return Fail(kOpenFailed, audio_messages::kAcmOpenFailed);
    }
    const OrvWaveFormat* source = reinterpret_cast<const OrvWaveFormat*>(m_sourceFormat.data());
    // A 20-byte chunk that announces 32 extra bytes grows to 50 here, the last 30 being zero.
    if (m_sourceFormat.size() < 18u + source->extraSize) {
        m_sourceFormat.resize(18u + source->extraSize, 0);
        // The resize may have moved the bytes, so the pointer is taken again.
        source = reinterpret_cast<const OrvWaveFormat*>(m_sourceFormat.data());
    }
    if (!riff::FindChunk(m_file, wave, riff::FourCC('d', 'a', 't', 'a'), &data)) {
        return Fail(kNoDataChunk, audio_messages::kAcmNoDataChunk);
    }
    if (data.available < data.size) DebugLog().Printf(audio_messages::kAcmDataTruncated, path);
    m_dataOffset = data.dataOffset;
    // A file cut short still plays: the bytes present, not the size the chunk claims, bound the
    // later reads.
    m_dataSize = data.available;

    // Nothing the device cannot play, nor a source with fields that make no
    // sense, is shown to the ACM: its drivers trust them. PCM is not
    // converted either (the PCM decoder has refused it when it gets here).
    const FormatFault fault = CheckCompressedSource(*source);
    if (!fault.IsFine()) {
        DebugLog().Printf(audio_messages::kAcmBadFormat, fault.field, fault.value);
        Close();
        return kNoDriver;
    }
    // Channels and rate stay those of the source, so the driver has to decode but not to resample.
    m_format = MakePcm16Format(source->channels, source->samplesPerSec);
    if (!acm::CanConvert(source, m_format)) return Fail(kNoDriver, audio_messages::kAcmNoDriver);
    m_converter = acm::Open(source, m_format);
    if (m_converter == nullptr) return Fail(kStreamOpenFailed, audio_messages::kAcmStreamOpenFailed);

    if (!acm::SizeFromSource(m_converter, m_dataSize, &m_total)) {
        return Fail(kTotalSizeFailed, audio_messages::kAcmStreamSizeFailed);
    }
    // Eight blocks: with a block of 1024 bytes the source buffer holds 8192.
    const OrvDword sourceBlock = kBlocksPerConversion * source->blockAlign;
    OrvDword destinationBlock = 0;
    if (!acm::SizeFromSource(m_converter, sourceBlock, &destinationBlock) || destinationBlock == 0) {
        return Fail(kBlockSizeFailed, audio_messages::kAcmStreamSizeFailed);
    }
    m_sourceBuffer.assign(sourceBlock, 0);
    m_destinationBuffer.assign(destinationBlock, 0);
    // The prepared header keeps the addresses of both buffers, so neither vector may be resized or
    // reassigned until the converter is closed.
    if (!acm::Prepare(m_converter, m_sourceBuffer.data(), sourceBlock, m_destinationBuffer.data(),
                      destinationBlock)) {
        return Fail(kPrepareFailed, audio_messages::kAcmPrepareFailed);
    }
    m_lengthMs = BytesToMs(m_total, m_format.avgBytesPerSec);
    m_pcmPosition = m_sourcePosition = m_readOffset = m_filled = 0;
    return 0;
}

void CACMStream::Close() {
    // The converter goes first, because its prepared header still refers to the buffers cleared
    // below.
    if (m_converter != nullptr) {
        acm::Close(m_converter);
        m_converter = nullptr;
    }
    m_sourceBuffer.clear();
    m_destinationBuffer.clear();
    m_sourceFormat.clear();
    m_file.Close();
    m_format = OrvWaveFormat();
    m_dataOffset = m_dataSize = m_sourcePosition = m_total = m_lengthMs = 0;
    m_pcmPosition = m_readOffset = m_filled = 0;
}

bool CACMStream::Refill(bool* failed) {
    *failed = false;
    // Reset before anything can fail, so that after a false return Read finds an empty buffer and
    // not the old PCM again.
    m_readOffset = m_filled = 0;
    // Only the data chunk is compressed sound; what follows it in the file
    // (other chunks) is not read as such.
    OrvDword left = m_dataSize - m_sourcePosition;
    // The last group may be smaller: 20000 bytes of data and a buffer of 8192 give reads of 8192,
    // 8192 and 3616 bytes.
    OrvDword want = left < m_sourceBuffer.size() ? left : (OrvDword)m_sourceBuffer.size();
    if (want == 0) return false;
    if (!riff::ReadAt(m_file, m_dataOffset + m_sourcePosition, m_sourceBuffer.data(), want)) return false;
    m_sourcePosition += want;
    OrvDword produced = 0;
    if (!acm::Convert(m_converter, want, &produced)) {
        DebugLog().WriteLine(audio_messages::kAcmConvertFailed);
        *failed = true;
        return false;
    }
    // The converter may fill less than the whole buffer; bytes beyond this count are not sound of
    // this group.
    m_filled = produced;
    return produced > 0;
}

OrvDword CACMStream::Read(void* buffer, OrvDword bytes) {
    if (m_converter == nullptr || m_pcmPosition >= m_total) return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    OrvDword delivered = 0;
    while (delivered < bytes && m_pcmPosition < m_total) {
        if (m_readOffset >= m_filled) {
            bool failed = false;
            if (!Refill(&failed)) break;
        }
        // The smallest of three amounts is copied: converted bytes left, room left for the caller,
        // PCM left up to m_total. A request for 10000 bytes with 6000 converted copies 6000,
        // refills, then copies up to 4000 more.
        OrvDword n = m_filled - m_readOffset;
        if (n > bytes - delivered) n = bytes - delivered;
        if (n > m_total - m_pcmPosition) n = m_total - m_pcmPosition;
        memcpy(out + delivered, m_destinationBuffer.data() + m_readOffset, n);
        m_readOffset += n;
        delivered += n;
        m_pcmPosition += n;
    }
    return delivered;
}

const OrvWaveFormat* CACMStream::GetFormat() { return m_converter != nullptr ? &m_format : nullptr; }

// In PCM bytes, whereas Seek and Tell work in milliseconds; 0 when nothing is open.
OrvDword CACMStream::GetLength() { return m_total; }

// Lands on a block start, usually somewhat before the time asked for; Tell gives the position
// really reached.
int CACMStream::Seek(OrvDword ms) {
    if (m_converter == nullptr) return kSeekNotOpen;
    if (ms > m_lengthMs) return kSeekBeyondEnd;
    const OrvWaveFormat* source = reinterpret_cast<const OrvWaveFormat*>(m_sourceFormat.data());
    OrvDword target = FloorToBlock(MsToBytes(ms, m_format.avgBytesPerSec), m_format.blockAlign);
    // Conversion can only start at a source block, so the position becomes
    // the start of the block that holds the target.
    OrvDword sourceOffset = 0;
    if (target > 0 && !acm::SizeFromDestination(m_converter, target, &sourceOffset)) sourceOffset = 0;
    // With source blocks of 1024 bytes an answer of 2500 is cut to 2048, and position below
    // becomes the PCM size of those two blocks.
    sourceOffset = FloorToBlock(sourceOffset, source->blockAlign);
    if (sourceOffset > m_dataSize) sourceOffset = FloorToBlock(m_dataSize, source->blockAlign);
    OrvDword position = 0;
    if (sourceOffset > 0 && !acm::SizeFromSource(m_converter, sourceOffset, &position)) position = 0;
    // If the PCM size of the offset is unknown, both positions return to the start, so they still
    // describe the same place.
    if (position == 0) sourceOffset = 0;
    m_sourcePosition = sourceOffset;
    m_pcmPosition = position < m_total ? position : m_total;
    // Drops PCM converted for the old place, which Read would otherwise deliver first.
    m_readOffset = m_filled = 0;
    return kSeekOk;
}

int CACMStream::Tell() {
    if (m_converter == nullptr) return -1;
    return (int)BytesToNearestMs(m_pcmPosition, m_format.avgBytesPerSec);
}
