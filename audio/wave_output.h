// CWaveOutput: the sound output the sounds talk to. It hands out buffer
// wrappers, carries the sound options, keeps the list of live static and
// streamed sounds and restores them when their buffers may have been lost.
// CWaveOutputDirectSound is the engine's; tests supply their own.
#pragma once

#include <vector>

#include "app/shared_ptr.h"
#include "audio/direct_sound_buffer.h"
#include "audio/sound_options.h"

class CWaveSound;

class CWaveOutput {
public:
    // Starts with a fresh CSoundOptions.
    CWaveOutput();

    /* 0 */ virtual ~CWaveOutput();
    // Always 1: this is a real output.
    /* 1 */ virtual int IsOutput();
    // A new buffer wrapper for a sound (forwards to NewBufferWrapper).
    /* 2 */ virtual SharedPtr<CDirectSoundBuffer> CreateBufferWrapper();
    /* 3 */ virtual SharedPtr<CSoundOptions> GetOptions();
    /* 4 */ virtual void SetOptions(const SharedPtr<CSoundOptions>& options);
    // Adds a static or streamed sound (kind 2 or 3) and returns 0; other
    // sounds are not listed (1).
    /* 5 */ virtual int Register(CWaveSound* sound);
    /* 6 */ virtual void Unregister(CWaveSound* sound);
    /* 7 */ virtual int SetPrimaryFormat(int rateIndex, int bitsIndex, int stereo) = 0;
    /* 8 */ virtual SharedPtr<CDirectSoundBuffer> NewBufferWrapper() = 0;
    /* 9 */ virtual CDirectSoundBuffer* GetPrimaryBuffer() = 0;

    // Restore on every listed sound.
    void RestoreAll();
    int GetRegisteredCount() const { return (int)m_sounds.size(); }

    CWaveOutput(const CWaveOutput&) = delete;
    CWaveOutput& operator=(const CWaveOutput&) = delete;

private:
    std::vector<CWaveSound*> m_sounds;
    SharedPtr<CSoundOptions> m_options;
};
