/*
 * Models a DirectSound buffer as a ring of bytes in memory, with the output and backend that hand
 * such buffers out. Lock copies a region of the ring into staging vectors, Unlock copies it back,
 * and Advance moves the play cursor and records the bytes it passes. The methods defined here hold
 * one mutex while they touch this state, since the test and a worker thread may call at the same
 * time. The fault flags make single calls fail, and after Lose the buffer counts as lost until
 * Lock, Restore or a new Create succeeds.
 */
#include "tests/audio/fake_sound_output.h"

#include <string.h>

#include "audio/sound_options.h"

namespace audiotest {

// The base class gets no DirectSound buffer to wrap; the overrides work on m_ring, which stays
// empty until Create.
FakeBuffer::FakeBuffer(OrvDword lead)
    : CDirectSoundBuffer(nullptr),
      m_lead(lead),
      m_created(false),
      m_format(),
      m_createFlags(0),
      m_playing(false),
      m_looping(false),
      m_lost(false),
      m_cursor(0),
      m_volume(0),
      m_pan(0),
      m_createCount(0),
      m_restoreCount(0),
      m_playCount(0),
      m_stopCount(0),
      m_lockOffset(0) {}

int FakeBuffer::GetStatus() {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_lost) return kLost;
    return m_playing ? kPlaying : kStopped;
}

int FakeBuffer::Create(const OrvWaveFormat* format, OrvDword bytes, int clear, CSoundOptions* options) {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_createCount;
    // Cleared before the checks, so a failed second Create leaves no buffer and later calls such
    // as Lock and Play return kNoBuffer. The attempt is counted even when it fails.
    m_created = false;
    if (m_faults.create || format == nullptr || bytes == 0) return kCreateFailed;
    m_format = *format;
    m_createFlags = options != nullptr ? options->CapabilityBits() : 0;
    // Fresh DirectSound memory is not silent; clear makes it so.
    m_ring.assign(bytes, 0x5A);
    if (clear != 0) memset(m_ring.data(), format->bitsPerSample == 8 ? 0x80 : 0, bytes);
    m_created = true;
    m_playing = m_lost = false;
    m_cursor = 0;
    return kOk;
}

// Pan and volume are only stored. They do not change the bytes that Heard returns.
int FakeBuffer::SetPan(int32_t pan) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_pan = pan;
    return kOk;
}

int FakeBuffer::GetPan(int32_t* pan) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *pan = m_pan;
    return kOk;
}

int FakeBuffer::SetVolume(int32_t volume) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_volume = volume;
    return kOk;
}

int FakeBuffer::GetVolume(int32_t* volume) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *volume = m_volume;
    return kOk;
}

int FakeBuffer::GetFrequency(OrvDword* hz) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *hz = m_format.samplesPerSec;
    return kOk;
}

int FakeBuffer::SetFormat(const OrvWaveFormat* format) {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_format = *format;
    return kOk;
}

int FakeBuffer::GetFormat(OrvWaveFormat* format) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *format = m_format;
    return kOk;
}

int FakeBuffer::SetCurrentPosition(OrvDword position) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_created) return kNoBuffer;
    // Positions past the end wrap: 250 in a ring of 100 bytes becomes 50. The check for an empty
    // ring avoids a division by zero.
    m_cursor = m_ring.empty() ? 0 : position % m_ring.size();
    return kOk;
}

// While playing, the write cursor runs m_lead bytes ahead and wraps: play cursor 980 with lead 64
// in a ring of 1000 gives 44. When stopped, both are equal. Without a buffer both come back as 0.
int FakeBuffer::GetCurrentPosition(OrvDword* play, OrvDword* write) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *play = *write = 0;
    if (!m_created) return kNoBuffer;
    *play = m_cursor;
    *write = m_playing ? (OrvDword)((m_cursor + m_lead) % m_ring.size()) : m_cursor;
    return kOk;
}

int FakeBuffer::Lock(OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2,
                     OrvDword* bytes2) {
    std::lock_guard<std::mutex> hold(m_mutex);
    *part1 = *part2 = nullptr;
    *bytes1 = *bytes2 = 0;
    if (!m_created) return kNoBuffer;
    if (m_faults.lock || offset >= m_ring.size() || bytes > m_ring.size()) return kFailed;
    m_lost = false;  // a lost buffer is restored by Lock
    // A region that runs over the end is split: offset 900 and 300 bytes in a ring of 1000 give
    // 100 bytes at 900 and 200 from the start.
    const OrvDword first = bytes < m_ring.size() - offset ? bytes : (OrvDword)m_ring.size() - offset;
    m_lockOffset = offset;
    // The stages start with the ring's present bytes, so whatever the caller leaves unwritten goes
    // back unchanged at Unlock.
    m_stage1.assign(m_ring.begin() + offset, m_ring.begin() + offset + first);
    m_stage2.assign(m_ring.begin(), m_ring.begin() + (bytes - first));
    *part1 = m_stage1.data();
    *bytes1 = first;
    if (bytes > first) {
        *part2 = m_stage2.data();
        *bytes2 = bytes - first;
    }
    return kOk;
}

int FakeBuffer::Unlock(void* part1, OrvDword bytes1, void* part2, OrvDword bytes2) {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_created) return kNoBuffer;
    if (m_faults.unlock) return kFailed;
    // The first part goes to the offset kept from the last Lock, the second to the start of the
    // ring. The counts are not checked here, so they must not exceed what Lock gave.
    if (part1 != nullptr) memcpy(m_ring.data() + m_lockOffset, part1, bytes1);
    if (part2 != nullptr) memcpy(m_ring.data(), part2, bytes2);
    return kOk;
}

int FakeBuffer::Restore() {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_restoreCount;
    if (!m_created) return kNoBuffer;
    if (m_faults.restore) return kFailed;
    // Only the lost mark goes. The bytes that Lose wrote stay, and playing does not resume, so the
    // caller has to refill the ring and call Play.
    m_lost = false;
    return kOk;
}

int FakeBuffer::Play(int loop) {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_playCount;
    if (!m_created) return kNoBuffer;
    // A lost buffer refuses to play until it is restored. Otherwise playing goes on from the
    // present cursor, as neither Play nor Stop moves it.
    if (m_lost) return kPlayLost;
    m_playing = true;
    m_looping = loop != 0;
    return kOk;
}

int FakeBuffer::Stop() {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_stopCount;
    if (!m_created) return kNoBuffer;
    m_playing = false;
    return kOk;
}

OrvDword FakeBuffer::Advance(OrvDword bytes) {
    std::lock_guard<std::mutex> hold(m_mutex);
    OrvDword played = 0;
    // In a ring of 100 with the cursor at 90, Advance(50) without looping plays 10 bytes, stops
    // and leaves the cursor at 0; with looping it plays all 50 and ends at 40.
    while (m_playing && played < bytes) {
        m_heard.push_back(m_ring[m_cursor]);
        ++played;
        if (++m_cursor == m_ring.size()) {
            m_cursor = 0;
            if (!m_looping) m_playing = false;
        }
    }
    return played;
}

void FakeBuffer::Lose() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_lost = true;
    m_playing = false;
    // The filler is not silence in either sample size, so a sound that plays on without rewriting
    // its data shows up in Heard.
    std::fill(m_ring.begin(), m_ring.end(), 0x5A);
}

std::vector<uint8_t> FakeBuffer::Heard() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_heard;
}

std::vector<uint8_t> FakeBuffer::Contents() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_ring;
}

bool FakeBuffer::IsPlaying() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_playing;
}

bool FakeBuffer::IsLooping() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_looping;
}

int32_t FakeBuffer::Volume() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_volume;
}

OrvDword FakeBuffer::CreatedBytes() {
    std::lock_guard<std::mutex> hold(m_mutex);
    // After a failed Create the ring may still have its old size, so m_created decides.
    return m_created ? (OrvDword)m_ring.size() : 0;
}

int FakeBuffer::PlayCount() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_playCount;
}

int FakeBuffer::StopCount() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_stopCount;
}

int FakeOutput::SetPrimaryFormat(int rateIndex, int bitsIndex, int stereo) {
    primaryFormat = {rateIndex, bitsIndex, stereo};
    return 0;
}

SharedPtr<CDirectSoundBuffer> FakeOutput::NewBufferWrapper() {
    if (nullBuffers) return SharedPtr<CDirectSoundBuffer>(new CNullSoundBuffer);
    FakeBuffer* buffer = new FakeBuffer(lead);
    // The list keeps a plain pointer while the returned SharedPtr owns the buffer, so an entry may
    // be used only as long as some sound holds it.
    buffers.push_back(buffer);
    return SharedPtr<CDirectSoundBuffer>(buffer);
}

namespace {

// Tells the backend when it is destroyed.
class CountedOutput : public FakeOutput {
public:
    // Counts through a pointer into the backend, which therefore has to outlive its outputs.
    explicit CountedOutput(int* alive) : m_alive(alive) { ++*m_alive; }
    ~CountedOutput() override { --*m_alive; }

private:
    int* m_alive;
};

}  // namespace

CWaveOutput* FakeBackend::CreateOutput(CDirectSound*) {
    ++outputsMade;
    // Not reset when the output is destroyed, so a test may use lastOutput only while that output
    // is alive.
    lastOutput = new CountedOutput(&outputsAlive);
    return lastOutput;
}

}  // namespace audiotest
