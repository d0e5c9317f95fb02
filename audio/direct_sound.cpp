/*
 * Brings the device up in the constructor in a fixed order: create, initialise, set the
 * cooperative level. The first step to fail fixes m_state, and SetCooperativeLevel and
 * CreateSoundBuffer check that state before they touch the device. IsDirectSoundAvailable needs no
 * CDirectSound object and remembers its answer for the whole process.
 */
#include "audio/direct_sound.h"

#include <atomic>

#include "app/debug_log.h"
#include "audio/audio_messages.h"

CDirectSound::CDirectSound(OrvHwnd window, CComUseCount& com)
    : m_window(window), m_state(kReady), m_device(com) {
    if (m_device.CreateInstance(dsapi::kClsidDirectSound, dsapi::kIidDirectSound) != 0) {
        DebugLog().WriteLine(audio_messages::kDsCreateFailed);
        m_state = kCreateFailed;
        return;
    }
    if (dsapi::Failed(dsapi::Initialize(m_device.Get()))) {
        DebugLog().WriteLine(audio_messages::kDsInitializeFailed);
        m_state = kInitializeFailed;
        return;
    }
    // This call works only because m_state is already kReady from the initialiser list. A refusal
    // here makes the device unusable, while a refusal of a later call leaves the state as it was.
    if (SetCooperativeLevel(dsapi::kNormal) != 0) m_state = kCooperativeLevelFailed;
}

CDirectSound::~CDirectSound() {}

int CDirectSound::SetCooperativeLevel(OrvDword level) {
    if (m_state != kReady) {
        DebugLog().WriteLine(audio_messages::kDsCooperativeLevelTooEarly);
        return 1;
    }
    if (dsapi::Failed(dsapi::SetCooperativeLevel(m_device.Get(), m_window, level))) {
        DebugLog().WriteLine(audio_messages::kDsCooperativeLevelFailed);
        return 2;
    }
    return 0;
}

int CDirectSound::GetState() { return m_state; }

void* CDirectSound::GetDevice() { return m_device.Get(); }

int CDirectSound::CreateSoundBuffer(const OrvSoundBufferDesc* desc, void** buffer) {
    *buffer = nullptr;
    if (m_state != kReady) {
        DebugLog().WriteLine(audio_messages::kDsCreateBufferTooEarly);
        return 1;
    }
    // A success code with a null pointer counts as a refusal too, so a result of 0 means a
    // non-null buffer.
    if (dsapi::Failed(dsapi::CreateSoundBuffer(m_device.Get(), desc, buffer)) || *buffer == nullptr) {
        *buffer = nullptr;
        return 2;
    }
    return 0;
}

bool IsDirectSoundAvailable() {
    // -1: not asked yet.
    static std::atomic<int> available(-1);
    int known = available.load();
    if (known >= 0) return known != 0;
    CComHolder probe;
    bool created = probe.CreateInstance(dsapi::kClsidDirectSound, dsapi::kIidDirectSound) == 0;
    probe.Release();
    available.store(created ? 1 : 0);
    return created;
}
