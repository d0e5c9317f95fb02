/*
 * Creates sounds on a device and output that are shared and counted in a pool. CreateSound takes a
 * use, builds a handle on the output and records it in the pool; destroying the handle calls back
 * into the pool, which gives that use up. Each handle keeps a reference to the pool, so the pool
 * can outlive the manager. Start and Stop hold one further use, which keeps the output alive
 * between sounds.
 */
#include "audio/sound_manager.h"

#include <algorithm>

#include "audio/direct_sound.h"

// The counted device and output, shared by the manager and its handles so
// that a handle given back after the manager is gone still finds them.
class CSoundManager::COutputPool : public CSoundHandleOwner {
public:
    explicit COutputPool(const SharedPtr<CSoundBackend>& backend)
        : m_backend(backend), m_device(nullptr), m_output(nullptr), m_deviceUses(0), m_outputUses(0) {}

    ~COutputPool() override {
        // The output was created on the device, so it is deleted first.
        delete m_output;
        delete m_device;
    }

    CSoundBackend& Backend() { return *m_backend; }
    CWaveOutput* Output() { return m_output; }

    // Both counts rise even when creation fails, so a failed call must still be matched by
    // Release. A null output is not retried until its count has returned to 0.
    int Acquire() {
        if (m_deviceUses++ == 0) m_device = m_backend->CreateDevice();
        if (m_outputUses++ == 0) m_output = m_backend->CreateOutput(m_device);
        return m_output != nullptr ? 0 : 1;
    }

    void Release() {
        if (m_outputUses > 0 && --m_outputUses == 0) {
            delete m_output;
            m_output = nullptr;
        }
        if (m_deviceUses > 0 && --m_deviceUses == 0) {
            delete m_device;
            m_device = nullptr;
        }
    }

    void Add(CSoundHandle* handle) { m_handles.push_back(handle); }

    void OnHandleDestroyed(CSoundHandle* handle) override {
        auto it = std::find(m_handles.begin(), m_handles.end(), handle);
        // A handle not in the list gives nothing back, so each recorded handle returns its use
        // exactly once.
        if (it == m_handles.end()) return;
        m_handles.erase(it);
        Release();
    }

    int HandleCount() const { return (int)m_handles.size(); }

private:
    SharedPtr<CSoundBackend> m_backend;
    CDirectSound* m_device;
    CWaveOutput* m_output;
    int m_deviceUses;
    int m_outputUses;
    // Not owned; an entry is removed when its handle's destructor reports to the pool.
    std::vector<CSoundHandle*> m_handles;
};

namespace {

CThreadRegistry<CSoundManager> g_soundManagers;

}  // namespace

CThreadRegistry<CSoundManager>& SoundManagerRegistry() { return g_soundManagers; }

CSoundManager* CurrentSoundManager() { return g_soundManagers.Get().Get(); }

CSoundManager::CSoundManager(const SharedPtr<CSoundBackend>& backend, CTimerEventQueue* timers)
    : m_pool(new COutputPool(backend)),
      m_options(new CSoundOptions),
      m_timers(timers),
      m_defaultStreaming(false),
      m_started(false) {
    g_soundManagers.Set(SharedPtr<CSoundManager>(this, false));
}

CSoundManager::~CSoundManager() {
    // Gives back only the use taken by Start; live handles still keep the output through their own
    // uses.
    if (m_started) Stop();
    // The thread's entry must not point at a destroyed manager.
    if (g_soundManagers.Get().Get() == this) g_soundManagers.Set(SharedPtr<CSoundManager>());
}

SharedPtr<CWaveSound> CSoundManager::LoadSound(const char* path, bool streamed) {
    SharedPtr<CWaveSound> sound = CreateSound(streamed ? CWaveSound::kStreamKind : CWaveSound::kStaticKind);
    // On failure the local pointer is the last one to the new handle, so returning destroys it and
    // gives its use of the output back.
    if (sound->Load(path) != 0) return SharedPtr<CWaveSound>(new CNullSound);
    return sound;
}

SharedPtr<CWaveSound> CSoundManager::LoadSound(const char* path) {
    SharedPtr<CWaveSound> sound = CreateSound(CWaveSound::kHandleKind);
    if (sound->Load(path) != 0) return SharedPtr<CWaveSound>(new CNullSound);
    return sound;
}

void CSoundManager::SetDefaultStreaming(bool streaming) { m_defaultStreaming = streaming; }

bool CSoundManager::IsDefaultStreaming() { return m_defaultStreaming; }

SharedPtr<CWaveSound> CSoundManager::CreateSound(int kind) {
    // Checked before a use is taken, so these refusals leave the counts unchanged.
    if (kind < CWaveSound::kHandleKind || kind > CWaveSound::kStreamKind || !m_pool->Backend().IsAvailable()) {
        return SharedPtr<CWaveSound>(new CNullSound);
    }
    if (AcquireOutput() != 0) {
        // Undoes the counts that the failed acquire has already raised.
        ReleaseOutput();
        return SharedPtr<CWaveSound>(new CNullSound);
    }
    CWaveOutput* output = m_pool->Output();
    // Set for every sound, since the output may have been created just now.
    output->SetOptions(m_options);
    CSoundHandle* handle = new CSoundHandle(output, m_timers, SharedPtr<CSoundHandleOwner>(m_pool));
    // Kind 1 follows the default, 2 gives false and 3 gives true. A new handle starts out static,
    // so only true replaces its sound.
    bool streamed = kind == CWaveSound::kHandleKind ? m_defaultStreaming : kind == CWaveSound::kStreamKind;
    handle->SetStreaming(streamed);
    m_pool->Add(handle);
    return SharedPtr<CWaveSound>(handle);
}

SharedPtr<CSoundOptions> CSoundManager::GetOptions() { return m_options; }

CWaveOutput* CSoundManager::GetOutput() { return m_pool->Output(); }

SharedPtr<CWaveSound> CSoundManager::CreateSound() { return CreateSound(CWaveSound::kHandleKind); }

int CSoundManager::AcquireOutput() { return m_pool->Acquire(); }

void CSoundManager::ReleaseOutput() { m_pool->Release(); }

void CSoundManager::Start() {
    if (m_started) return;
    m_started = true;
    // The use is counted even if no output could be made, which keeps the release in Stop matched;
    // hence the null test below.
    AcquireOutput();
    SetDefaultStreaming(true);
    m_options->SetCurrentPositionFlag(1);
    m_options->SetPanFlag(1);
    m_options->SetVolumeFlag(1);
    if (CWaveOutput* output = m_pool->Output()) {
        output->SetOptions(m_options);
        output->SetPrimaryFormat(3, 1, 1);
    }
}

void CSoundManager::Stop() {
    if (!m_started) return;
    m_started = false;
    // With two sounds still alive the count drops from 3 to 2, and the output remains until both
    // are destroyed.
    ReleaseOutput();
}

int CSoundManager::GetHandleCount() { return m_pool->HandleCount(); }
