/*
 * Keeps a list of unowned sound pointers that Register fills and RestoreAll walks. A sound must
 * unregister before it is destroyed, or a later walk would call through a dead pointer.
 */
#include "audio/wave_output.h"

#include <algorithm>

#include "audio/wave_sound.h"

CWaveOutput::CWaveOutput() : m_options(new CSoundOptions) {}

CWaveOutput::~CWaveOutput() {}

int CWaveOutput::IsOutput() { return 1; }

SharedPtr<CDirectSoundBuffer> CWaveOutput::CreateBufferWrapper() { return NewBufferWrapper(); }

SharedPtr<CSoundOptions> CWaveOutput::GetOptions() { return m_options; }

void CWaveOutput::SetOptions(const SharedPtr<CSoundOptions>& options) { m_options = options; }

int CWaveOutput::Register(CWaveSound* sound) {
    if (sound == nullptr) return 1;
    int kind = sound->GetKind();
    if (kind != CWaveSound::kStaticKind && kind != CWaveSound::kStreamKind) return 1;
    // Registering twice still returns 0 but lists the sound once.
    if (std::find(m_sounds.begin(), m_sounds.end(), sound) == m_sounds.end()) m_sounds.push_back(sound);
    return 0;
}

void CWaveOutput::Unregister(CWaveSound* sound) {
    m_sounds.erase(std::remove(m_sounds.begin(), m_sounds.end(), sound), m_sounds.end());
}

void CWaveOutput::RestoreAll() {
    // A copy: a sound's Restore may make or drop sounds.
    std::vector<CWaveSound*> sounds = m_sounds;
    for (CWaveSound* sound : sounds) {
        // The copy may still hold a sound that an earlier Restore destroyed, so the live list is
        // asked before each call.
        if (std::find(m_sounds.begin(), m_sounds.end(), sound) != m_sounds.end()) sound->Restore();
    }
}
