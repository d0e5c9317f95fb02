/*
 * Makes the DirectSound device on the main window and an output on it, both newly allocated for
 * the caller to delete.
 */
#include "audio/sound_backend.h"

#include "audio/direct_sound.h"
#include "audio/wave_output_direct_sound.h"

bool CDirectSoundBackend::IsAvailable() { return IsDirectSoundAvailable(); }

CDirectSound* CDirectSoundBackend::CreateDevice() { return new CDirectSound(m_window); }

CWaveOutput* CDirectSoundBackend::CreateOutput(CDirectSound* device) {
    return new CWaveOutputDirectSound(device, m_handlers);
}
