#include "audio/wave_static_sound.h"

#include "app/debug_log.h"
#include "audio/audio_messages.h"
#include "audio/sound_decoders.h"
#include "audio/wave_output.h"

CWaveStaticSound::CWaveStaticSound(CWaveOutput* output)
    : CBufferedSound(output), m_loop(false), m_pauseCount(0) {
    m_output->Register(this);
}

CWaveStaticSound::~CWaveStaticSound() {
    m_output->Unregister(this);
    m_buffer.Release();
}

int CWaveStaticSound::Load(const char* path) {
    Release();
    SharedPtr<CSoundOptions> options = m_output->GetOptions();
    SharedPtr<CAudioStream> decoder = OpenSoundDecoder(options.Get(), path);
    const OrvWaveFormat* format = decoder->GetFormat();
    if (format == nullptr) return kNoFormat;
    // Whatever decoder the options hand out, nothing the device cannot play
    // reaches it.
    const FormatFault fault = CheckPlayablePcm(*format);
    if (!fault.IsFine()) {
        DebugLog().Printf(audio_messages::kStaticBadFormat, fault.field, fault.value);
        return kNoFormat;
    }
    // Without a ready device the sound stays silent; there is no memory to
    // decode into.
    if (!m_buffer->IsValid()) {
        m_path = path;
        return 0;
    }
    const OrvDword bytes = decoder->GetLength();
    // The device makes no buffer this large; it is not asked to.
    if (bytes > kMaxBufferBytes) {
        DebugLog().Printf(audio_messages::kStaticTooLong, (unsigned)bytes);
        return kCreateFailed;
    }
    if (m_buffer->Create(format, bytes, 0, options.Get()) != 0) {
        DebugLog().WriteLine(audio_messages::kStaticCreateFailed);
        return kCreateFailed;
    }
    void* part1 = nullptr;
    void* part2 = nullptr;
    OrvDword bytes1 = 0, bytes2 = 0;
    if (m_buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2) != 0) {
        DebugLog().WriteLine(audio_messages::kStaticLockFailed);
        return kLockFailed;
    }
    OrvDword got = ReadIntoParts(*decoder, part1, bytes1, part2, bytes2);
    if (got < bytes1 + bytes2) {
        m_buffer->Unlock(part1, bytes1, part2, bytes2);
        DebugLog().WriteLine(audio_messages::kStaticReadFailed);
        return kReadFailed;
    }
    if (m_buffer->Unlock(part1, bytes1, part2, bytes2) != 0) {
        DebugLog().WriteLine(audio_messages::kStaticUnlockFailed);
        return kUnlockFailed;
    }
    m_path = path;
    return 0;
}

int CWaveStaticSound::Release() {
    if (IsPlay()) Stop();
    m_path.clear();
    return 0;
}

int CWaveStaticSound::Play() {
    if (IsPlay()) Stop();
    // A released sound keeps its buffer, but its file is forgotten: it must
    // not be heard again until it is loaded again.
    if (m_path.empty()) return CDirectSoundBuffer::kNoBuffer;
    m_pauseCount = 0;
    m_buffer->SetCurrentPosition(0);
    return m_buffer->Play(m_loop ? 1 : 0);
}

int CWaveStaticSound::Stop() {
    if (!IsPlay()) return 0;
    return m_buffer->Stop();
}

bool CWaveStaticSound::IsPlay() { return m_buffer->GetStatus() == CDirectSoundBuffer::kPlaying; }

void CWaveStaticSound::SetLoop(bool loop) { m_loop = loop; }

bool CWaveStaticSound::IsLoop() { return m_loop; }

std::string CWaveStaticSound::GetFileName() { return m_path; }

int CWaveStaticSound::Pause() {
    bool first = m_pauseCount++ == 0;
    if (first && IsPlay()) return m_buffer->Stop();
    return 0;
}

int CWaveStaticSound::Resume() {
    if (m_pauseCount == 0) return 0;
    if (--m_pauseCount == 0) return m_buffer->Play(IsLoop() ? 1 : 0);
    return 0;
}

int CWaveStaticSound::Restore() {
    if (m_buffer->GetStatus() != CDirectSoundBuffer::kLost) return 0;
    if (m_buffer->Restore() != 0) {
        DebugLog().WriteLine(audio_messages::kStaticRestoreFailed);
        return 1;
    }
    // Nothing to reload into a released sound.
    if (m_path.empty()) return 0;
    // Load forgets the path before it reads it again.
    std::string path = m_path;
    return Load(path.c_str());
}
