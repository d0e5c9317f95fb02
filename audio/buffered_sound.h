// CBufferedSound: what the static and the streamed sound have in common:
// the secondary buffer they play from, taken from their output, and volume
// and pan, which are the buffer's own settings (the buffer wrapper
// serialises them itself, so they need no lock of the sound's).
//
// Joining and leaving the output's list of sounds stays with each kind: the
// output asks a sound for its kind when it joins, which a sound can only
// answer once it is fully made.
#pragma once

#include <stdint.h>

#include "app/shared_ptr.h"
#include "audio/direct_sound_buffer.h"
#include "audio/wave_sound.h"

class CWaveOutput;

class CBufferedSound : public CWaveSound {
public:
    int SetVolume(int32_t volume) override;
    // -10000 (silence) when the buffer cannot tell.
    int32_t GetVolume() override;
    int SetPan(int32_t pan) override;
    // 0 (centre) when the buffer cannot tell.
    int32_t GetPan() override;

protected:
    // Takes a buffer wrapper from the output.
    explicit CBufferedSound(CWaveOutput* output);

    SharedPtr<CDirectSoundBuffer> m_buffer;
    CWaveOutput* m_output;
};
