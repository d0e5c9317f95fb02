// CSoundHandle: the sound the Sound library holds. It carries a static or a
// streamed sound and can switch between them, and it fades the sound out
// when it is stopped: the volume drops by 10 dB at once and every 10 ms
// after, down to silence, then the sound stops and gets its volume back.
// The fade's steps run as events of the application's timer-event queue.
#pragma once

#include <string>

#include "app/shared_ptr.h"
#include "audio/wave_sound.h"
#include "plugin/orv_types.h"

class CTimerEventQueue;
class CWaveOutput;
class CSoundHandle;

// Told when a handle is destroyed, after its sound is gone.
class CSoundHandleOwner {
public:
    virtual ~CSoundHandleOwner() {}
    virtual void OnHandleDestroyed(CSoundHandle* handle) = 0;
};

class CSoundHandle : public CWaveSound {
public:
    // Volume drop of each fade step, and the time between steps.
    static const int32_t kFadeStep = 1000;
    static const OrvDword kFadeIntervalMs = 10;
    static const int32_t kSilence = -10000;

    // Holds a static sound on output. timers: where the fade steps are queued
    // (null: a stop is immediate). owner: told at destruction (may be empty).
    CSoundHandle(CWaveOutput* output, CTimerEventQueue* timers,
                 const SharedPtr<CSoundHandleOwner>& owner = SharedPtr<CSoundHandleOwner>());
    ~CSoundHandle() override;

    int Load(const char* path) override;
    int Release() override;
    int Play() override;
    // Fades out; 0 (also when a fade is already running).
    int Stop() override;
    bool IsPlay() override;
    void SetLoop(bool loop) override;
    bool IsLoop() override;
    std::string GetFileName() override;
    // While fading only the volume to come back to changes.
    int SetVolume(int32_t volume) override;
    int32_t GetVolume() override;
    int SetPan(int32_t pan) override;
    int32_t GetPan() override;
    int GetKind() override { return kHandleKind; }
    int Pause() override;
    int Resume() override;
    int Restore() override;

    // Replaces the held sound by a new streamed (true) or static one on the
    // same output; nothing happens when the kind is already right. The file
    // must be loaded again.
    void SetStreaming(bool streaming);
    bool IsStreaming() const { return m_streaming; }
    bool IsFading() const { return m_fading; }
    CWaveSound* GetHeldSound() { return m_sound.Get(); }

    // The fade's timer events.
    void ApplyFadeStep(int32_t volume);
    void FinishFade();

private:
    void CancelFade();
    int TimerId() const;

    SharedPtr<CWaveSound> m_sound;
    CWaveOutput* m_output;
    CTimerEventQueue* m_timers;
    SharedPtr<CSoundHandleOwner> m_owner;
    bool m_streaming;
    int32_t m_savedVolume;
    bool m_fading;
};
