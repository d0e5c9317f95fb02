/*
 * Passes volume and pan straight to the buffer wrapper that the constructor takes from the output;
 * no copy is kept, so each getter asks the buffer anew.
 */
#include "audio/buffered_sound.h"

#include "audio/wave_output.h"

CBufferedSound::CBufferedSound(CWaveOutput* output) : m_buffer(output->CreateBufferWrapper()), m_output(output) {}

int CBufferedSound::SetVolume(int32_t volume) { return m_buffer->SetVolume(volume); }

int32_t CBufferedSound::GetVolume() {
    int32_t volume = 0;
    return m_buffer->GetVolume(&volume) == 0 ? volume : -10000;
}

int CBufferedSound::SetPan(int32_t pan) { return m_buffer->SetPan(pan); }

int32_t CBufferedSound::GetPan() {
    int32_t pan = 0;
    return m_buffer->GetPan(&pan) == 0 ? pan : 0;
}
