// CSoundManager: makes the engine's sounds and owns the sound output.
//
// The device and the output are counted: the engine holds one use from
// start-up to shut-down (Start/Stop), and every live sound handle one more,
// so they live until the last of these is given back. The manager registers
// itself as its thread's sound manager.
#pragma once

#include <vector>

#include "app/shared_ptr.h"
#include "app/thread_registry.h"
#include "audio/sound_backend.h"
#include "audio/sound_handle.h"
#include "audio/sound_options.h"
#include "audio/wave_output.h"

class CTimerEventQueue;

class CSoundManager {
public:
    // backend: the device and output to use. timers: the queue fades run on
    // (null: stops are immediate).
    CSoundManager(const SharedPtr<CSoundBackend>& backend, CTimerEventQueue* timers);

    /* 0 */ virtual ~CSoundManager();
    // A loaded static (streamed false) or streamed sound; the null sound when
    // the file could not be loaded.
    /* 1 */ virtual SharedPtr<CWaveSound> LoadSound(const char* path, bool streamed);
    // The same with the default kind.
    /* 2 */ virtual SharedPtr<CWaveSound> LoadSound(const char* path);
    /* 3 */ virtual void SetDefaultStreaming(bool streaming);
    /* 4 */ virtual bool IsDefaultStreaming();
    // A sound handle of kind 1 (default kind), 2 (static) or 3 (streamed);
    // the null sound for any other kind or when no device is available.
    /* 5 */ virtual SharedPtr<CWaveSound> CreateSound(int kind);
    /* 6 */ virtual SharedPtr<CSoundOptions> GetOptions();
    // The output while anyone uses it, else null.
    /* 7 */ virtual CWaveOutput* GetOutput();
    // CreateSound of kind 1.
    /* 8 */ virtual SharedPtr<CWaveSound> CreateSound();

    // One more use of the device and then of the output, each created when
    // its count leaves 0. 0 on success.
    int AcquireOutput();
    // One use less of the output and then of the device, each destroyed when
    // its count reaches 0.
    void ReleaseOutput();

    // Engine start-up: a use of the output, streamed sounds by default,
    // position/pan/volume control on every buffer, and the primary format
    // 44,100 Hz 16-bit stereo.
    void Start();
    // Engine shut-down: gives the use back.
    void Stop();

    // Handles made and not yet destroyed.
    int GetHandleCount();

    CSoundManager(const CSoundManager&) = delete;
    CSoundManager& operator=(const CSoundManager&) = delete;

private:
    class COutputPool;

    SharedPtr<COutputPool> m_pool;
    SharedPtr<CSoundOptions> m_options;
    CTimerEventQueue* m_timers;
    bool m_defaultStreaming;
    bool m_started;
};

// The sound manager of each thread.
CThreadRegistry<CSoundManager>& SoundManagerRegistry();
// The calling thread's sound manager, or null.
CSoundManager* CurrentSoundManager();
