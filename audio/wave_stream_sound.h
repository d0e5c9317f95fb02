// CWaveStreamSound: a sound played from a three-second ring buffer that a
// worker thread refills from the decoder while it plays, so that long music
// is never decoded at once.
//
// Play decodes the first second, starts the worker and plays the ring with
// looping on. The worker polls the cursors every 20 ms and, once at least
// half a second has been played since its last refill, decodes as much as
// has been freed into the ring at the write position. At the end of the
// data it rewinds the decoder (loop set) or fills the rest of the ring with
// silence, waits until the last decoded byte has been heard and stops.
//
// The sound's lock serialises the main thread and the worker: the worker
// holds it while it reads cursors and refills, never while it waits. Volume
// and pan go to the buffer without it.
#pragma once

#include <string>
#include <vector>

#include "app/critical_section.h"
#include "app/shared_ptr.h"
#include "audio/audio_stream.h"
#include "audio/buffered_sound.h"
#include "audio/worker_thread.h"

class CWaveOutput;

class CWaveStreamSound : public CBufferedSound, private CWorkerThread {
public:
    // Load results.
    enum { kNoFormat = 2, kCreateFailed = 3 };
    // Play results other than the buffer's own.
    enum { kPlayLockFailed = 1, kPlayReadFailed = 2, kPlayUnlockFailed = 3, kPlayNoWorker = 4 };
    // Refill results.
    enum { kRefilled = 0, kDecoderEnded = 1, kRefillFailed = 2, kRefillUnlockFailed = 4 };

    // Seconds of sound the ring holds.
    static const OrvDword kRingSeconds = 3;
    // Milliseconds the worker waits between looks at the cursors.
    static const OrvDword kPollMs = 20;

    // Takes a buffer wrapper from the output and joins its list of sounds.
    explicit CWaveStreamSound(CWaveOutput* output);
    ~CWaveStreamSound() override;

    int Load(const char* path) override;
    int Release() override;
    // 1 (no buffer) when no file is loaded: never, or released since.
    int Play() override;
    // Does nothing while the sound is paused.
    int Stop() override;
    bool IsPlay() override;
    void SetLoop(bool loop) override;
    bool IsLoop() override;
    std::string GetFileName() override;
    int GetKind() override { return kStreamKind; }
    int Pause() override;
    int Resume() override;
    // Restores a lost buffer; the worker refills it as it goes.
    int Restore() override;

    OrvDword GetRingSize();
    bool IsWorkerRunning() { return IsRunning(); }

private:
    void Run() override;
    // *got: the bytes the decoder delivered (0 when nothing was read).
    int Refill(OrvDword* got);
    void Drain();
    // Ends the worker whatever the pause count, then stops finally.
    int StopNow();
    // Under the lock: the buffer stops and rewinds, the decoder rewinds.
    int StopFinally();

    bool m_loop;
    std::string m_path;
    OrvDword m_bytesPerSecond;
    OrvDword m_ringSize;
    OrvDword m_length;
    OrvDword m_writePosition;
    OrvDword m_lastWriteCursor;
    OrvDword m_carry;
    OrvDword m_lastPlayCursor;
    uint8_t m_silence;
    SharedPtr<CAudioStream> m_decoder;
    CCriticalSection m_lock;
    int m_pauseCount;
    std::vector<uint8_t> m_refillBuffer;
};
