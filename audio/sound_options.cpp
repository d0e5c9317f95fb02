/*
 * Stores four on/off settings and a shared decoder factory. The setters only record values;
 * CapabilityBits builds the DirectSound mask from them at each call, so a changed flag shows only
 * in masks built afterwards.
 */
#include "audio/sound_options.h"

#include "audio/direct_sound_api.h"

CSoundOptions::CSoundOptions()
    : m_currentPosition(0), m_volume(0), m_pan(0), m_frequency(0), m_factory(new CAudioDecoderFactory) {}

void CSoundOptions::SetCurrentPositionFlag(int flag) { m_currentPosition = flag; }
int CSoundOptions::GetCurrentPositionFlag() { return m_currentPosition; }
void CSoundOptions::SetVolumeFlag(int flag) { m_volume = flag; }
int CSoundOptions::GetVolumeFlag() { return m_volume; }
void CSoundOptions::SetPanFlag(int flag) { m_pan = flag; }
int CSoundOptions::GetPanFlag() { return m_pan; }
void CSoundOptions::SetFrequencyFlag(int flag) { m_frequency = flag; }
int CSoundOptions::GetFrequencyFlag() { return m_frequency; }

void CSoundOptions::SetDecoderFactory(const SharedPtr<CAudioDecoderFactory>& factory) { m_factory = factory; }

SharedPtr<CAudioDecoderFactory> CSoundOptions::GetDecoderFactory() { return m_factory; }

// Non-zero values all count as set, so 1 and -1 select the same bit; volume and pan alone give
// kCtrlVolume | kCtrlPan.
OrvDword CSoundOptions::CapabilityBits() {
    OrvDword bits = 0;
    if (m_currentPosition != 0) bits |= dsapi::kGetCurrentPosition2;
    if (m_volume != 0) bits |= dsapi::kCtrlVolume;
    if (m_pan != 0) bits |= dsapi::kCtrlPan;
    if (m_frequency != 0) bits |= dsapi::kCtrlFrequency;
    return bits;
}
