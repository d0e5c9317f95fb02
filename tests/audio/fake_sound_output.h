// A sound output for the tests that needs no sound device: its buffers keep
// their bytes in memory and play when the test moves their play cursor
// forward, recording every byte the cursor passes, as a listener would hear
// it. Locked regions are staged and copied in at Unlock, so that a test
// thread moving the cursor never races the worker writing.
#pragma once

#include <mutex>
#include <vector>

#include "audio/direct_sound_buffer.h"
#include "audio/sound_backend.h"
#include "audio/wave_output.h"

namespace audiotest {

class FakeBuffer : public CDirectSoundBuffer {
public:
    // What the next calls do wrong.
    struct Faults {
        bool create = false;
        bool lock = false;
        bool unlock = false;
        bool restore = false;
    };

    // lead: bytes the write cursor runs ahead of the play cursor.
    explicit FakeBuffer(OrvDword lead = 64);

    int IsValid() override { return 1; }
    int GetStatus() override;
    int Create(const OrvWaveFormat* format, OrvDword bytes, int clear, CSoundOptions* options) override;
    int SetPan(int32_t pan) override;
    int GetPan(int32_t* pan) override;
    int SetVolume(int32_t volume) override;
    int GetVolume(int32_t* volume) override;
    int SetFrequency(OrvDword) override { return 0; }
    int GetFrequency(OrvDword* hz) override;
    int SetFormat(const OrvWaveFormat* format) override;
    int GetFormat(OrvWaveFormat* format) override;
    int SetCurrentPosition(OrvDword position) override;
    int GetCurrentPosition(OrvDword* play, OrvDword* write) override;
    int Lock(OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2, OrvDword* bytes2) override;
    int Unlock(void* part1, OrvDword bytes1, void* part2, OrvDword bytes2) override;
    int Restore() override;
    int Play(int loop) override;
    int Stop() override;

    // Moves the play cursor forward while playing; a buffer that does not
    // loop stops at its end. Returns the bytes played.
    OrvDword Advance(OrvDword bytes);
    // The buffer loses its memory (as on a deactivated application).
    void Lose();

    Faults& faults() { return m_faults; }
    std::vector<uint8_t> Heard();
    std::vector<uint8_t> Contents();
    bool IsPlaying();
    bool IsLooping();
    int32_t Volume();
    OrvDword CreatedBytes();
    OrvDword CreateFlags() { return m_createFlags; }
    int CreateCount() { return m_createCount; }
    int RestoreCount() { return m_restoreCount; }
    int PlayCount();
    int StopCount();

private:
    std::mutex m_mutex;
    Faults m_faults;
    OrvDword m_lead;
    bool m_created;
    OrvWaveFormat m_format;
    OrvDword m_createFlags;
    std::vector<uint8_t> m_ring;
    bool m_playing;
    bool m_looping;
    bool m_lost;
    OrvDword m_cursor;
    int32_t m_volume;
    int32_t m_pan;
    int m_createCount;
    int m_restoreCount;
    int m_playCount;
    int m_stopCount;
    std::vector<uint8_t> m_heard;
    // The region handed out by the last Lock.
    OrvDword m_lockOffset;
    std::vector<uint8_t> m_stage1;
    std::vector<uint8_t> m_stage2;
};

class FakeOutput : public CWaveOutput {
public:
    int SetPrimaryFormat(int rateIndex, int bitsIndex, int stereo) override;
    SharedPtr<CDirectSoundBuffer> NewBufferWrapper() override;
    CDirectSoundBuffer* GetPrimaryBuffer() override { return nullptr; }

    // Hand out null buffers (a device that is not ready).
    bool nullBuffers = false;
    OrvDword lead = 64;
    // Every fake buffer made, in order (owned by the sounds).
    std::vector<FakeBuffer*> buffers;
    std::vector<int> primaryFormat;  // rate, bits, stereo of the last call
};

// Backend whose outputs are FakeOutputs; counts what it made.
class FakeBackend : public CSoundBackend {
public:
    bool IsAvailable() override { return available; }
    CDirectSound* CreateDevice() override {
        ++devicesMade;
        return nullptr;
    }
    CWaveOutput* CreateOutput(CDirectSound*) override;

    bool available = true;
    int devicesMade = 0;
    int outputsMade = 0;
    int outputsAlive = 0;
    FakeOutput* lastOutput = nullptr;
};

}  // namespace audiotest
