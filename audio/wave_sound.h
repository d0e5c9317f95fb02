// CWaveSound: a sound that can be loaded from a file and played. Volumes and
// pans are DirectSound units (hundredths of a decibel, -10000 to 0; pan
// -10000 to 10000).
#pragma once

#include <stdint.h>

#include <string>

class CWaveSound {
public:
    // GetKind.
    enum { kNullKind = 0, kHandleKind = 1, kStaticKind = 2, kStreamKind = 3 };

    /* 0 */ virtual ~CWaveSound() {}
    // 0 on success.
    /* 1 */ virtual int Load(const char* path) = 0;
    // Stops the sound and forgets the file.
    /* 2 */ virtual int Release() = 0;
    // Starts from the beginning, looping when the loop flag is set.
    /* 3 */ virtual int Play() = 0;
    /* 4 */ virtual int Stop() = 0;
    /* 5 */ virtual bool IsPlay() = 0;
    // Takes effect at the next start.
    /* 6 */ virtual void SetLoop(bool loop) = 0;
    /* 7 */ virtual bool IsLoop() = 0;
    /* 8 */ virtual std::string GetFileName() = 0;
    /* 9 */ virtual int SetVolume(int32_t volume) = 0;
    // -10000 when it cannot be read.
    /* 10 */ virtual int32_t GetVolume() = 0;
    /* 11 */ virtual int SetPan(int32_t pan) = 0;
    // 0 when it cannot be read.
    /* 12 */ virtual int32_t GetPan() = 0;
    /* 13 */ virtual int GetKind() = 0;
    // Nested: every Pause needs a Resume.
    /* 14 */ virtual int Pause() = 0;
    /* 15 */ virtual int Resume() = 0;
    // Recovers a lost buffer.
    /* 16 */ virtual int Restore() = 0;
};

// What a sound that could not be made or loaded is: every operation answers
// 0, false or an empty path, except IsLoop, which answers true.
class CNullSound : public CWaveSound {
public:
    int Load(const char*) override { return 0; }
    int Release() override { return 0; }
    int Play() override { return 0; }
    int Stop() override { return 0; }
    bool IsPlay() override { return false; }
    void SetLoop(bool) override {}
    bool IsLoop() override { return true; }
    std::string GetFileName() override { return std::string(); }
    int SetVolume(int32_t) override { return 0; }
    int32_t GetVolume() override { return 0; }
    int SetPan(int32_t) override { return 0; }
    int32_t GetPan() override { return 0; }
    int GetKind() override { return kNullKind; }
    int Pause() override { return 0; }
    int Resume() override { return 0; }
    int Restore() override { return 0; }
};
