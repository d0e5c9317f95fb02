/*
 * Ties the sound list to a DirectSound device. A successful change of the primary format and an
 * activation message both end in RestoreAll, while new sounds get their buffer wrapper according
 * to the device state at that moment.
 */
#include "audio/wave_output_direct_sound.h"

#include "app/debug_log.h"
#include "app/message_handler_list.h"
#include "audio/audio_messages.h"
#include "audio/direct_sound.h"

CWaveOutputDirectSound::CWaveOutputDirectSound(CDirectSound* device, CMessageHandlerList* handlers)
    : m_device(device), m_handlers(handlers), m_primary(device), m_formatCode(-1) {
    if (m_handlers != nullptr) m_handlers->Add(this);
}

CWaveOutputDirectSound::~CWaveOutputDirectSound() {
    if (m_handlers != nullptr) m_handlers->Remove(this);
}

OrvWaveFormat CWaveOutputDirectSound::PrimaryFormat(int rateIndex, int bitsIndex, int stereo) {
    OrvWaveFormat format = {};
    format.formatTag = kWaveFormatPcm;
    format.channels = stereo != 0 ? 2 : 1;
    // Rate indexes 0, 1 and 3 give 11025, 22050 and 44100 Hz; bits indexes 0 and 1 give 8 and 16
    // bits.
    format.samplesPerSec = 11025u * (uint32_t)(rateIndex + 1);
    format.bitsPerSample = (uint16_t)(8 * (bitsIndex + 1));
    format.blockAlign = (uint16_t)(format.channels * format.bitsPerSample / 8);
    format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
    format.extraSize = 0;
    return format;
}

int CWaveOutputDirectSound::SetPrimaryFormat(int rateIndex, int bitsIndex, int stereo) {
    // Rate index 3, bits index 1 and stereo give 1 + 2 * (1 + 6) = 15. Codes are distinct only
    // while bitsIndex is 0 or 1.
    int code = (stereo != 0 ? 1 : 0) + 2 * (bitsIndex + 2 * rateIndex);
    if (code == m_formatCode) return 0;
    if (m_device == nullptr || m_device->GetState() != CDirectSound::kReady) return 3;
    // DirectSound lets the primary format be changed only at priority level or above, so this
    // precedes SetFormat.
    if (m_device->SetCooperativeLevel(dsapi::kPriority) != 0) return 1;
    if (m_formatCode == -1) m_primary.Create(nullptr, 0, 0, nullptr);
    OrvWaveFormat format = PrimaryFormat(rateIndex, bitsIndex, stereo);
    if (m_primary.SetFormat(&format) != 0) {
        DebugLog().WriteLine(audio_messages::kPrimaryFormatFailed);
        return 2;
    }
    // Stored only after success, so a failed request is tried again rather than taken as already
    // set.
    m_formatCode = code;
    RestoreAll();
    return 0;
}

SharedPtr<CDirectSoundBuffer> CWaveOutputDirectSound::NewBufferWrapper() {
    if (m_device == nullptr || m_device->GetState() != CDirectSound::kReady) {
        return SharedPtr<CDirectSoundBuffer>(new CNullSoundBuffer);
    }
    return SharedPtr<CDirectSoundBuffer>(new CDirectSoundSecondaryBuffer(m_device));
}

CDirectSoundBuffer* CWaveOutputDirectSound::GetPrimaryBuffer() { return &m_primary; }

intptr_t CWaveOutputDirectSound::OnMessage(OrvHwnd, uint32_t message, uintptr_t wParam, intptr_t) {
    if (message == kWmActivateApp && wParam != 0) RestoreAll();
    return 0;
}
