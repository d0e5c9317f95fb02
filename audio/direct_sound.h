// CDirectSound: the DirectSound device. It is created on the default device
// through the thread's COM use count, initialised and given the normal
// cooperative level; a device that failed any step stays in that failed
// state and answers every later call with an error and a log line.
#pragma once

#include "app/com_use.h"
#include "audio/direct_sound_api.h"
#include "plugin/orv_types.h"

class CDirectSound {
public:
    // States.
    enum { kReady = 0, kCreateFailed = 1, kInitializeFailed = 2, kCooperativeLevelFailed = 3 };

    // window: the main window, which the cooperative level is set for.
    explicit CDirectSound(OrvHwnd window, CComUseCount& com = ComUseCount());

    /* 0 */ virtual ~CDirectSound();
    // 0 done; 1 the device is not ready; 2 DirectSound refused.
    /* 1 */ virtual int SetCooperativeLevel(OrvDword level);
    /* 2 */ virtual int GetState();
    // The IDirectSound pointer (null when creation failed).
    /* 3 */ virtual void* GetDevice();
    // 0 with *buffer set; 1 the device is not ready (*buffer null); 2
    // DirectSound refused.
    /* 4 */ virtual int CreateSoundBuffer(const OrvSoundBufferDesc* desc, void** buffer);

    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

private:
    OrvHwnd m_window;
    int m_state;
    CComHolder m_device;
};

// Whether a DirectSound object can be created at all. The first call creates
// one and releases it again; later calls give the remembered answer.
bool IsDirectSoundAvailable();
