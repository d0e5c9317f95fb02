/*
 * Wraps one static or streamed sound and turns a stop into a timed fade. Stop saves the volume,
 * applies the first drop itself and queues the later drops and the final stop as timer events,
 * which call back into ApplyFadeStep and FinishFade. While m_fading is set, m_savedVolume is the
 * volume callers see and change. Load, Release, Play and a change of kind first cancel the fade
 * and restore that volume.
 */
#include "audio/sound_handle.h"

#include "app/timer_event.h"
#include "app/timer_event_queue.h"
#include "audio/wave_static_sound.h"
#include "audio/wave_stream_sound.h"

namespace {

// Holds a plain pointer to the handle, so the handle must cancel its queued events before it dies.
class CFadeStepEvent : public CTimerEvent {
public:
    CFadeStepEvent(CSoundHandle* handle, int32_t volume) : m_handle(handle), m_volume(volume) {}
    void Invoke() override { m_handle->ApplyFadeStep(m_volume); }

private:
    CSoundHandle* m_handle;
    int32_t m_volume;
};

class CFadeEndEvent : public CTimerEvent {
public:
    explicit CFadeEndEvent(CSoundHandle* handle) : m_handle(handle) {}
    void Invoke() override { m_handle->FinishFade(); }

private:
    CSoundHandle* m_handle;
};

}  // namespace

CSoundHandle::CSoundHandle(CWaveOutput* output, CTimerEventQueue* timers, const SharedPtr<CSoundHandleOwner>& owner)
    : m_sound(new CWaveStaticSound(output)),
      m_output(output),
      m_timers(timers),
      m_owner(owner),
      m_streaming(false),
      m_savedVolume(0),
      m_fading(false) {}

CSoundHandle::~CSoundHandle() {
    // No queued step may reach this handle once it is gone.
    if (m_fading && m_timers != nullptr) m_timers->Cancel(TimerId());
    // The sound goes before the owner is told, because the owner may then destroy the output the
    // sound plays on. The local copy keeps the owner alive through the call.
    m_sound.Release();
    SharedPtr<CSoundHandleOwner> owner = m_owner;
    m_owner.Release();
    if (!owner.IsEmpty()) owner->OnHandleDestroyed(this);
}

// One id, taken from the handle's address, marks every event of its fade, so a single Cancel
// addresses them together.
int CSoundHandle::TimerId() const { return (int)(intptr_t)this; }

void CSoundHandle::CancelFade() {
    if (!m_fading) return;
    if (m_timers != nullptr) m_timers->Cancel(TimerId());
    m_fading = false;
    // Without this the sound would stay at whatever level the fade had reached.
    m_sound->SetVolume(m_savedVolume);
}

int CSoundHandle::Load(const char* path) {
    CancelFade();
    return m_sound->Load(path);
}

int CSoundHandle::Release() {
    CancelFade();
    return m_sound->Release();
}

int CSoundHandle::Play() {
    CancelFade();
    return m_sound->Play();
}

int CSoundHandle::Stop() {
    if (m_fading) return 0;
    m_savedVolume = m_sound->GetVolume();
    m_fading = true;
    // FinishFade does nothing unless m_fading is set, so the flag has to be raised before this
    // call.
    if (m_timers == nullptr) {
        FinishFade();
        return 0;
    }
    int32_t volume = m_savedVolume;
    int steps = 0;
    do {
        // From volume 0, -1000 is set at once, -2000 follows at 10 ms and -10000 at 90 ms, with
        // the end event at 100 ms. From -9500 the first drop is clamped to -10000 and the end
        // comes at 10 ms.
        volume = m_savedVolume - kFadeStep * (steps + 1);
        if (volume < kSilence) volume = kSilence;
        if (steps == 0) {
            m_sound->SetVolume(volume);
        } else {
            m_timers->Add(TimerId(), kFadeIntervalMs * steps, 0, 1,
                          SharedPtr<CTimerEvent>(new CFadeStepEvent(this, volume)));
        }
        ++steps;
    } while (volume >= kSilence + 1);
    m_timers->Add(TimerId(), kFadeIntervalMs * steps, 0, 1, SharedPtr<CTimerEvent>(new CFadeEndEvent(this)));
    return 0;
}

void CSoundHandle::ApplyFadeStep(int32_t volume) {
    if (m_fading) m_sound->SetVolume(volume);
}

void CSoundHandle::FinishFade() {
    if (!m_fading) return;
    m_fading = false;
    // Stopping comes before the volume is restored; the other way round, the sound would be heard
    // at full level for a moment.
    m_sound->Stop();
    m_sound->SetVolume(m_savedVolume);
}

bool CSoundHandle::IsPlay() { return m_sound->IsPlay(); }

void CSoundHandle::SetLoop(bool loop) { m_sound->SetLoop(loop); }

bool CSoundHandle::IsLoop() { return m_sound->IsLoop(); }

std::string CSoundHandle::GetFileName() { return m_sound->GetFileName(); }

int CSoundHandle::SetVolume(int32_t volume) {
    if (m_fading) {
        m_savedVolume = volume;
        return 0;
    }
    return m_sound->SetVolume(volume);
}

int32_t CSoundHandle::GetVolume() { return m_fading ? m_savedVolume : m_sound->GetVolume(); }

int CSoundHandle::SetPan(int32_t pan) { return m_sound->SetPan(pan); }

int32_t CSoundHandle::GetPan() { return m_sound->GetPan(); }

int CSoundHandle::Pause() { return m_sound->Pause(); }

int CSoundHandle::Resume() { return m_sound->Resume(); }

int CSoundHandle::Restore() { return m_sound->Restore(); }

void CSoundHandle::SetStreaming(bool streaming) {
    if (streaming == m_streaming) return;
    // Ends the fade while the old sound is still held, so no queued step acts on its replacement.
    CancelFade();
    m_sound->Release();
    m_streaming = streaming;
    // The old sound leaves the output's list before the new one joins it.
    m_sound.Release();
    if (streaming) {
        m_sound = SharedPtr<CWaveSound>(new CWaveStreamSound(m_output));
    } else {
        m_sound = SharedPtr<CWaveSound>(new CWaveStaticSound(m_output));
    }
}
