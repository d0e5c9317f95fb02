#include "audio/wave_stream_sound.h"

#include <string.h>

#include "app/debug_log.h"
#include "audio/audio_messages.h"
#include "audio/sound_decoders.h"
#include "audio/stream_ring.h"
#include "audio/wave_output.h"

namespace {

// Copies bytes into the one or two parts of a locked region.
void CopyIntoParts(const uint8_t* data, OrvDword bytes, void* part1, OrvDword bytes1, void* part2,
                   OrvDword bytes2) {
    OrvDword first = bytes < bytes1 ? bytes : bytes1;
    if (part1 != nullptr) memcpy(part1, data, first);
    OrvDword rest = bytes - first < bytes2 ? bytes - first : bytes2;
    if (part2 != nullptr && rest > 0) memcpy(part2, data + first, rest);
}

}  // namespace

CWaveStreamSound::CWaveStreamSound(CWaveOutput* output)
    : CBufferedSound(output),
      m_loop(false),
      m_bytesPerSecond(0),
      m_ringSize(0),
      m_length(0),
      m_writePosition(0),
      m_lastWriteCursor(0),
      m_carry(0),
      m_lastPlayCursor(0),
      m_silence(0),
      m_decoder(new CNullAudioStream),
      m_pauseCount(0) {
    m_output->Register(this);
}

CWaveStreamSound::~CWaveStreamSound() {
    m_output->Unregister(this);
    Join();
    m_decoder.Release();
    m_buffer.Release();
}

int CWaveStreamSound::Load(const char* path) {
    Release();
    SharedPtr<CSoundOptions> options = m_output->GetOptions();
    SharedPtr<CAudioStream> decoder = OpenSoundDecoder(options.Get(), path);
    const OrvWaveFormat* format = decoder->GetFormat();
    if (format == nullptr) return kNoFormat;
    // Whatever decoder the options hand out, nothing the device cannot play
    // reaches it; a playable format also keeps the ring (at most a few MB)
    // far above the half second a refill waits for.
    const FormatFault fault = CheckPlayablePcm(*format);
    if (!fault.IsFine()) {
        DebugLog().Printf(audio_messages::kStreamBadFormat, fault.field, fault.value);
        return kNoFormat;
    }
    const uint64_t ringBytes = (uint64_t)kRingSeconds * format->avgBytesPerSec;
    const OrvDword ring = FloorToBlock((OrvDword)ringBytes, format->blockAlign);
    if (m_buffer->Create(format, ring, 1, options.Get()) != 0) {
        DebugLog().WriteLine(audio_messages::kStreamCreateFailed);
        return kCreateFailed;
    }
    CScopedLock hold(m_lock);
    m_bytesPerSecond = format->avgBytesPerSec;
    m_length = decoder->GetLength();
    m_ringSize = ring;
    m_silence = format->bitsPerSample == 8 ? 0x80 : 0;
    m_decoder = decoder;
    m_path = path;
    return 0;
}

int CWaveStreamSound::Release() {
    // The worker is ended even while the sound is paused: the decoder goes
    // away under it.
    StopNow();
    CScopedLock hold(m_lock);
    m_decoder->Close();
    m_decoder = SharedPtr<CAudioStream>(new CNullAudioStream);
    m_path.clear();
    return 0;
}

int CWaveStreamSound::Play() {
    // A worker left from before (also one kept by a pause) is ended: one
    // sound has one worker.
    StopNow();
    // Without a ready device there is nothing to stream into.
    if (!m_buffer->IsValid()) return 0;
    // Nothing loaded, or released: the ring may still hold the old sound's
    // bytes, which must not be heard again.
    if (GetFileName().empty()) return CDirectSoundBuffer::kNoBuffer;
    {
        CScopedLock hold(m_lock);
        m_decoder->Seek(0);
        m_buffer->SetCurrentPosition(0);
        m_pauseCount = 0;
        m_writePosition = m_lastWriteCursor = m_carry = m_lastPlayCursor = 0;
        const OrvWaveFormat* format = m_decoder->GetFormat();
        const OrvDword third = FloorToBlock(m_ringSize / kRingSeconds, format != nullptr ? format->blockAlign : 1);
        void* part1 = nullptr;
        void* part2 = nullptr;
        OrvDword bytes1 = 0, bytes2 = 0;
        if (m_buffer->Lock(0, third, &part1, &bytes1, &part2, &bytes2) != 0) {
            DebugLog().WriteLine(audio_messages::kStreamPlayLockFailed);
            return kPlayLockFailed;
        }
        OrvDword got = ReadIntoParts(*m_decoder, part1, bytes1, part2, bytes2);
        if (got > third) {
            m_buffer->Unlock(part1, bytes1, part2, bytes2);
            DebugLog().WriteLine(audio_messages::kStreamPlayReadFailed);
            return kPlayReadFailed;
        }
        if (m_buffer->Unlock(part1, bytes1, part2, bytes2) != 0) {
            DebugLog().WriteLine(audio_messages::kStreamPlayUnlockFailed);
            return kPlayUnlockFailed;
        }
        m_writePosition = m_ringSize != 0 ? got % m_ringSize : 0;
        if (got < third) m_carry = third - got;
    }
    if (Start() != kStarted) return kPlayNoWorker;
    return m_buffer->Play(1);
}

int CWaveStreamSound::Stop() {
    {
        CScopedLock hold(m_lock);
        if (m_pauseCount != 0) return 0;
    }
    return StopNow();
}

int CWaveStreamSound::StopNow() {
    Join();
    return StopFinally();
}

int CWaveStreamSound::StopFinally() {
    CScopedLock hold(m_lock);
    int result = m_buffer->Stop();
    m_buffer->SetCurrentPosition(0);
    m_decoder->Seek(0);
    m_pauseCount = 0;
    return result;
}

bool CWaveStreamSound::IsPlay() {
    CScopedLock hold(m_lock);
    return m_buffer->GetStatus() == CDirectSoundBuffer::kPlaying;
}

void CWaveStreamSound::SetLoop(bool loop) {
    CScopedLock hold(m_lock);
    m_loop = loop;
}

bool CWaveStreamSound::IsLoop() {
    CScopedLock hold(m_lock);
    return m_loop;
}

std::string CWaveStreamSound::GetFileName() {
    CScopedLock hold(m_lock);
    return m_path;
}

int CWaveStreamSound::Pause() {
    CScopedLock hold(m_lock);
    bool first = m_pauseCount++ == 0;
    if (first && m_buffer->GetStatus() == CDirectSoundBuffer::kPlaying) return m_buffer->Stop();
    return 0;
}

int CWaveStreamSound::Resume() {
    CScopedLock hold(m_lock);
    if (m_pauseCount == 0) return 0;
    if (--m_pauseCount == 0) return m_buffer->Play(1);
    return 0;
}

int CWaveStreamSound::Restore() {
    CScopedLock hold(m_lock);
    if (m_buffer->GetStatus() != CDirectSoundBuffer::kLost) return 0;
    if (m_buffer->Restore() != 0) {
        DebugLog().WriteLine(audio_messages::kStreamRestoreFailed);
        return 1;
    }
    return 0;
}

OrvDword CWaveStreamSound::GetRingSize() {
    CScopedLock hold(m_lock);
    return m_ringSize;
}

void CWaveStreamSound::Run() {
    // Set by a rewind, cleared by the first bytes after it.
    bool rewound = false;
    while (IsRunning()) {
        {
            CScopedLock hold(m_lock);
            OrvDword play = 0, write = 0;
            m_buffer->GetCurrentPosition(&play, &write);
            m_lastPlayCursor = play;
        }
        OrvDword got = 0;
        int result = Refill(&got);
        if (got > 0) rewound = false;
        if (result == kRefilled) continue;
        if (result != kDecoderEnded) break;
        bool loop;
        {
            CScopedLock hold(m_lock);
            // A file that delivers nothing even from its start (emptied or
            // damaged while playing) ends like a sound that does not loop;
            // rewinding again would leave the ring's old bytes playing over
            // and over.
            loop = m_loop && !(rewound && got == 0);
            // The carry makes the next refill fill what this one left.
            if (loop) m_decoder->Seek(0);
        }
        rewound = loop;
        if (!loop) {
            Drain();
            return;
        }
    }
    StopFinally();
}

int CWaveStreamSound::Refill(OrvDword* delivered) {
    *delivered = 0;
    m_lock.Lock();
    OrvDword play = 0, write = 0;
    m_buffer->GetCurrentPosition(&play, &write);
    if (write == m_lastWriteCursor) {
        m_lock.Unlock();
        WaitStopped(kPollMs);
        return kRefilled;
    }
    OrvDword wanted = stream_ring::Forward(m_lastWriteCursor, write, m_ringSize) + m_carry;
    if (wanted < m_bytesPerSecond / 2) {
        // The last write cursor is kept, so the freed space adds up.
        m_lock.Unlock();
        WaitStopped(kPollMs);
        return kRefilled;
    }
    m_carry = 0;
    const OrvDword size = stream_ring::Writable(m_writePosition, play, wanted, m_ringSize);
    m_lastWriteCursor = write;

    m_refillBuffer.resize(size);
    bool overrun = false;
    OrvDword got = ReadFully(*m_decoder, m_refillBuffer.data(), size, &overrun);
    *delivered = got;
    if (overrun) {
        m_lock.Unlock();
        DebugLog().WriteLine(audio_messages::kStreamRefillReadFailed);
        return kRefillFailed;
    }
    if (got > 0) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        OrvDword bytes1 = 0, bytes2 = 0;
        if (m_buffer->Lock(m_writePosition, got, &part1, &bytes1, &part2, &bytes2) != 0) {
            m_lock.Unlock();
            DebugLog().WriteLine(audio_messages::kStreamRefillLockFailed);
            return kRefillFailed;
        }
        CopyIntoParts(m_refillBuffer.data(), got, part1, bytes1, part2, bytes2);
        if (m_buffer->Unlock(part1, bytes1, part2, bytes2) != 0) {
            m_lock.Unlock();
            DebugLog().WriteLine(audio_messages::kStreamRefillUnlockFailed);
            return kRefillUnlockFailed;
        }
        m_writePosition = (m_writePosition + got) % m_ringSize;
    }
    // Space the decoder could not fill (also all of it when the decoder had
    // nothing left) is carried to the next refill, so that after a rewind
    // the ring is filled without a gap.
    int result = kRefilled;
    if (got < size) {
        m_carry += size - got;
        result = kDecoderEnded;
    }
    m_lock.Unlock();
    return result;
}

void CWaveStreamSound::Drain() {
    OrvDword pending = 0;
    {
        CScopedLock hold(m_lock);
        OrvDword play = 0, write = 0;
        m_buffer->GetCurrentPosition(&play, &write);
        pending = stream_ring::Pending(m_writePosition, play, m_ringSize);
        // Everything but the bytes still to be heard becomes silence, so
        // that nothing old plays between the end and the stop.
        const OrvDword silent = m_ringSize - pending;
        if (silent > 0) {
            void* part1 = nullptr;
            void* part2 = nullptr;
            OrvDword bytes1 = 0, bytes2 = 0;
            if (m_buffer->Lock(m_writePosition, silent, &part1, &bytes1, &part2, &bytes2) != 0) {
                DebugLog().WriteLine(audio_messages::kStreamDrainLockFailed);
                return;
            }
            if (part1 != nullptr) memset(part1, m_silence, bytes1);
            if (part2 != nullptr) memset(part2, m_silence, bytes2);
            if (m_buffer->Unlock(part1, bytes1, part2, bytes2) != 0) {
                DebugLog().WriteLine(audio_messages::kStreamDrainUnlockFailed);
                return;
            }
        }
        m_lastPlayCursor = play;
    }
    while (IsRunning() && pending > 0) {
        m_lock.Lock();
        OrvDword play = 0, write = 0;
        m_buffer->GetCurrentPosition(&play, &write);
        OrvDword moved = stream_ring::Forward(m_lastPlayCursor, play, m_ringSize);
        m_lastPlayCursor = play;
        m_lock.Unlock();
        pending = moved < pending ? pending - moved : 0;
        // A stop request ends the wait and the drain.
        if (pending > 0 && WaitStopped(kPollMs)) break;
    }
    StopFinally();
}
