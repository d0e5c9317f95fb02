// CWaveStaticSound: a sound decoded whole into one secondary buffer when it
// is loaded. Loading into the null buffer (no ready device) succeeds without
// decoding anything, so the sound is silent.
#pragma once

#include <string>

#include "audio/buffered_sound.h"

class CWaveOutput;

class CWaveStaticSound : public CBufferedSound {
public:
    // Load results.
    enum {
        kNoFormat = 1,
        kCreateFailed = 2,
        kLockFailed = 3,
        kReadFailed = 4,
        kUnlockFailed = 5,
    };

    // The largest sound buffer DirectSound makes (DSBSIZE_MAX); a longer
    // sound is refused as a buffer that cannot be made.
    static const OrvDword kMaxBufferBytes = 0x0FFFFFFF;

    // Takes a buffer wrapper from the output and joins its list of sounds.
    explicit CWaveStaticSound(CWaveOutput* output);
    ~CWaveStaticSound() override;

    int Load(const char* path) override;
    int Release() override;
    // 1 (no buffer) when no file is loaded: never, or released since.
    int Play() override;
    int Stop() override;
    bool IsPlay() override;
    void SetLoop(bool loop) override;
    bool IsLoop() override;
    std::string GetFileName() override;
    int GetKind() override { return kStaticKind; }
    int Pause() override;
    int Resume() override;
    // A lost buffer is restored and the file loaded again: 0, the Load
    // result, or 1 when the buffer could not be restored.
    int Restore() override;

private:
    bool m_loop;
    std::string m_path;
    int m_pauseCount;
};
