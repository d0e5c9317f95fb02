/*
 * Wraps one DirectSound buffer pointer, which Create obtains from the device and ReleaseBuffer
 * gives back. Until Create succeeds the pointer is null, and operations answer kNoBuffer, or
 * kStopped for GetStatus, without calling DirectSound. To fill a buffer a caller goes through
 * Lock, writes both parts and passes the same pointers and sizes to Unlock. The wrapper holds no
 * lock of its own here, and it uses the device pointer only in Create.
 */
#include "audio/direct_sound_buffer.h"

#include <string.h>

#include "app/debug_log.h"
#include "audio/audio_messages.h"
#include "audio/direct_sound.h"
#include "audio/sound_options.h"

namespace {

// Only the sign of the HRESULT counts: zero and positive results become kOk, negative ones
// kFailed, and the exact reason does not reach the caller.
int Code(int32_t result) { return dsapi::Failed(result) ? CDirectSoundBuffer::kFailed : CDirectSoundBuffer::kOk; }

}  // namespace

CDirectSoundBuffer::CDirectSoundBuffer(CDirectSound* device) : m_buffer(nullptr), m_device(device) {}

CDirectSoundBuffer::~CDirectSoundBuffer() { ReleaseBuffer(); }

// Shared by the destructor and both Create methods. Clearing the pointer prevents a second Release
// and makes later operations answer kNoBuffer.
void CDirectSoundBuffer::ReleaseBuffer() {
    if (m_buffer != nullptr) {
        dsapi::Release(m_buffer);
        m_buffer = nullptr;
    }
}

int CDirectSoundBuffer::IsValid() { return 1; }

int CDirectSoundBuffer::GetStatus() {
    if (m_buffer == nullptr) return kStopped;
    OrvDword status = 0;
    if (dsapi::Failed(dsapi::GetStatus(m_buffer, &status))) return kStopped;
    // Lost is tested before playing, so a status of 0x3, with both bits set, gives kLost.
    if (status & dsapi::kStatusBufferLost) return kLost;
    if (status & dsapi::kStatusPlaying) return kPlaying;
    return kStopped;
}

int CDirectSoundBuffer::SetPan(int32_t pan) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::SetPan(m_buffer, pan));
}

int CDirectSoundBuffer::GetPan(int32_t* pan) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::GetPan(m_buffer, pan));
}

int CDirectSoundBuffer::SetVolume(int32_t volume) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::SetVolume(m_buffer, volume));
}

int CDirectSoundBuffer::GetVolume(int32_t* volume) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::GetVolume(m_buffer, volume));
}

int CDirectSoundBuffer::SetFrequency(OrvDword hz) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::SetFrequency(m_buffer, hz));
}

int CDirectSoundBuffer::GetFrequency(OrvDword* hz) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::GetFrequency(m_buffer, hz));
}

int CDirectSoundBuffer::SetFormat(const OrvWaveFormat* format) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::SetFormat(m_buffer, format));
}

int CDirectSoundBuffer::GetFormat(OrvWaveFormat* format) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::GetFormat(m_buffer, format));
}

int CDirectSoundBuffer::SetCurrentPosition(OrvDword position) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::SetCurrentPosition(m_buffer, position));
}

int CDirectSoundBuffer::GetCurrentPosition(OrvDword* play, OrvDword* write) {
    *play = 0;
    *write = 0;
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::GetCurrentPosition(m_buffer, play, write));
}

int CDirectSoundBuffer::Lock(OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2,
                             OrvDword* bytes2) {
    *part1 = *part2 = nullptr;
    *bytes1 = *bytes2 = 0;
    if (m_buffer == nullptr) return kNoBuffer;
    int32_t result = dsapi::Lock(m_buffer, offset, bytes, part1, bytes1, part2, bytes2);
    // Only a lost buffer earns a second try. The result of Restore is not looked at, since the
    // second Lock decides the outcome. Restore brings back the memory but not the sound in it, so
    // the caller has to write the data again.
    if (result == dsapi::kBufferLost) {
        dsapi::Restore(m_buffer);
        result = dsapi::Lock(m_buffer, offset, bytes, part1, bytes1, part2, bytes2);
    }
    if (dsapi::Failed(result)) {
        *part1 = *part2 = nullptr;
        *bytes1 = *bytes2 = 0;
        return kFailed;
    }
    return kOk;
}

int CDirectSoundBuffer::Unlock(void* part1, OrvDword bytes1, void* part2, OrvDword bytes2) {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::Unlock(m_buffer, part1, bytes1, part2, bytes2));
}

int CDirectSoundBuffer::Restore() {
    if (m_buffer == nullptr) return kNoBuffer;
    return Code(dsapi::Restore(m_buffer));
}

int CDirectSoundBuffer::Play(int loop) {
    if (m_buffer == nullptr) return kNoBuffer;
    int32_t result = dsapi::Play(m_buffer, loop != 0 ? dsapi::kPlayLooping : 0);
    if (!dsapi::Failed(result)) return kOk;
    const char* message = nullptr;
    // Stays the answer for every refusal except a lost buffer, which gets its own code so that the
    // caller can restore, refill and play again. Results not listed in the switch return this code
    // without a log line.
    int code = kPlayFailed;
    switch (result) {
        case dsapi::kOutOfMemory: message = audio_messages::kBufferPlayOutOfMemory; break;
        case dsapi::kInvalidParam: message = audio_messages::kBufferPlayInvalidParam; break;
        case dsapi::kInvalidCall: message = audio_messages::kBufferPlayInvalidCall; break;
        case dsapi::kPriorityNeeded: message = audio_messages::kBufferPlayPriorityNeeded; break;
        case dsapi::kBufferLost:
            message = audio_messages::kBufferPlayLost;
            code = kPlayLost;
            break;
        default: break;
    }
    if (message != nullptr) DebugLog().WriteLine(message);
    return code;
}

int CDirectSoundBuffer::Stop() {
    if (m_buffer == nullptr) return kNoBuffer;
    if (dsapi::Failed(dsapi::Stop(m_buffer))) {
        DebugLog().WriteLine(audio_messages::kBufferStopFailed);
        return kFailed;
    }
    return kOk;
}

// The size and format fields stay zero because DirectSound demands that for a primary buffer; its
// format is set afterwards through SetFormat.
int CDirectSoundPrimaryBuffer::Create(const OrvWaveFormat*, OrvDword, int, CSoundOptions*) {
    ReleaseBuffer();
    OrvSoundBufferDesc desc = {};
    desc.size = sizeof desc;
    desc.flags = dsapi::kPrimaryBuffer;
    if (m_device == nullptr || m_device->CreateSoundBuffer(&desc, &m_buffer) != 0 || m_buffer == nullptr) {
        m_buffer = nullptr;
        return 1;
    }
    return 0;
}

int CDirectSoundSecondaryBuffer::Create(const OrvWaveFormat* format, OrvDword bytes, int clear,
                                        CSoundOptions* options) {
    // The old buffer goes first, so a failed creation leaves no buffer rather than the previous
    // one.
    ReleaseBuffer();
    // The description wants a non-const format pointer, hence the local copy. A null format gives
    // an empty copy here and is refused below before the device is asked.
    OrvWaveFormat copy = format != nullptr ? *format : OrvWaveFormat();
    OrvSoundBufferDesc desc = {};
    desc.size = sizeof desc;
    // Without options no control bits are requested, and DirectSound then refuses volume, pan and
    // frequency changes on this buffer.
    desc.flags = dsapi::kStatic | (options != nullptr ? options->CapabilityBits() : 0);
    desc.bufferBytes = bytes;
    desc.format = &copy;
    if (m_device == nullptr || format == nullptr || m_device->CreateSoundBuffer(&desc, &m_buffer) != 0 ||
        m_buffer == nullptr) {
        m_buffer = nullptr;
        return kCreateFailed;
    }
    if (clear == 0) return kOk;
    void* part1 = nullptr;
    void* part2 = nullptr;
    OrvDword bytes1 = 0, bytes2 = 0;
    // From here on the buffer exists: a failed Lock or Unlock returns its own code but leaves
    // m_buffer set.
    if (Lock(0, bytes, &part1, &bytes1, &part2, &bytes2) != kOk) return kCreateLockFailed;
    // 8-bit PCM is unsigned and rests at its midpoint 0x80, while 16-bit PCM is signed and rests
    // at 0. Zero bytes in an 8-bit buffer would be full negative deflection, not silence.
    const int silence = copy.bitsPerSample == 8 ? 0x80 : 0;
    if (part1 != nullptr) memset(part1, silence, bytes1);
    // A lock from offset 0 does not wrap round the end, so the second part is normally null with 0
    // bytes.
    if (part2 != nullptr) memset(part2, silence, bytes2);
    if (Unlock(part1, bytes1, part2, bytes2) != kOk) return kCreateUnlockFailed;
    return kOk;
}
