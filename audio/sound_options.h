// CSoundOptions: the capability flags every secondary buffer is created with
// from then on, and the decoder factory the sounds get their decoders from.
#pragma once

#include "app/shared_ptr.h"
#include "audio/decoder_factory.h"
#include "plugin/orv_types.h"

class CSoundOptions {
public:
    // Flags all 0; the standard decoder factory.
    CSoundOptions();

    /* 0 */ virtual ~CSoundOptions() {}
    /* 1 */ virtual void SetCurrentPositionFlag(int flag);
    /* 2 */ virtual int GetCurrentPositionFlag();
    /* 3 */ virtual void SetVolumeFlag(int flag);
    /* 4 */ virtual int GetVolumeFlag();
    /* 5 */ virtual void SetPanFlag(int flag);
    /* 6 */ virtual int GetPanFlag();
    /* 7 */ virtual void SetFrequencyFlag(int flag);
    /* 8 */ virtual int GetFrequencyFlag();
    /* 9 */ virtual void SetDecoderFactory(const SharedPtr<CAudioDecoderFactory>& factory);
    /* 10 */ virtual SharedPtr<CAudioDecoderFactory> GetDecoderFactory();

    // The DirectSound capability bits (DSBCAPS_*) the set flags select.
    OrvDword CapabilityBits();

private:
    int m_currentPosition;
    int m_volume;
    int m_pan;
    int m_frequency;
    SharedPtr<CAudioDecoderFactory> m_factory;
};
