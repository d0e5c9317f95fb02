// CDirectSoundBuffer: one DirectSound buffer, the primary buffer or a
// secondary buffer that holds a sound. Every operation turns DirectSound's
// result into a small code: 0 success, 1 no buffer, 2 DirectSound refused
// (Play and Stop have their own codes). Volumes (hundredths of a decibel,
// -10000 to 0) and pans (-10000 to 10000) are DirectSound's own units.
//
// The null buffer stands in while the device is not ready: it answers 0 to
// everything, delivers no memory from Lock and plays nothing.
#pragma once

#include "audio/direct_sound_api.h"
#include "audio/wave_format.h"
#include "plugin/orv_types.h"

class CDirectSound;
class CSoundOptions;

class CDirectSoundBuffer {
public:
    enum { kOk = 0, kNoBuffer = 1, kFailed = 2 };
    // GetStatus.
    enum { kStopped = 0, kLost = 1, kPlaying = 3 };
    // Play: 2 the buffer is lost, 3 any other refusal.
    enum { kPlayLost = 2, kPlayFailed = 3 };
    // Secondary Create: 1 not created, 2 Lock failed, 3 Unlock failed.
    enum { kCreateFailed = 1, kCreateLockFailed = 2, kCreateUnlockFailed = 3 };

    explicit CDirectSoundBuffer(CDirectSound* device);

    /* 0 */ virtual ~CDirectSoundBuffer();
    /* 1 */ virtual int IsValid();
    /* 2 */ virtual int GetStatus();
    // Primary buffers ignore the arguments. clear non-zero fills a new
    // secondary buffer with silence; options selects its capability bits.
    /* 3 */ virtual int Create(const OrvWaveFormat* format, OrvDword bytes, int clear, CSoundOptions* options) = 0;
    /* 4 */ virtual int SetPan(int32_t pan);
    /* 5 */ virtual int GetPan(int32_t* pan);
    /* 6 */ virtual int SetVolume(int32_t volume);
    /* 7 */ virtual int GetVolume(int32_t* volume);
    /* 8 */ virtual int SetFrequency(OrvDword hz);
    /* 9 */ virtual int GetFrequency(OrvDword* hz);
    /* 10 */ virtual int SetFormat(const OrvWaveFormat* format);
    /* 11 */ virtual int GetFormat(OrvWaveFormat* format);
    /* 12 */ virtual int SetCurrentPosition(OrvDword position);
    /* 13 */ virtual int GetCurrentPosition(OrvDword* play, OrvDword* write);
    // A lost buffer is restored once and the lock tried again. The outputs
    // are null/0 unless the result is 0.
    /* 14 */ virtual int Lock(OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2,
                              OrvDword* bytes2);
    /* 15 */ virtual int Unlock(void* part1, OrvDword bytes1, void* part2, OrvDword bytes2);
    /* 16 */ virtual int Restore();
    /* 17 */ virtual int Play(int loop);
    /* 18 */ virtual int Stop();

    CDirectSoundBuffer(const CDirectSoundBuffer&) = delete;
    CDirectSoundBuffer& operator=(const CDirectSoundBuffer&) = delete;

protected:
    // Releases the held IDirectSoundBuffer.
    void ReleaseBuffer();

    void* m_buffer;  // IDirectSoundBuffer*
    CDirectSound* m_device;
};

class CDirectSoundPrimaryBuffer : public CDirectSoundBuffer {
public:
    explicit CDirectSoundPrimaryBuffer(CDirectSound* device) : CDirectSoundBuffer(device) {}
    // 0 created, 1 not.
    int Create(const OrvWaveFormat* format, OrvDword bytes, int clear, CSoundOptions* options) override;
};

class CDirectSoundSecondaryBuffer : public CDirectSoundBuffer {
public:
    explicit CDirectSoundSecondaryBuffer(CDirectSound* device) : CDirectSoundBuffer(device) {}
    int Create(const OrvWaveFormat* format, OrvDword bytes, int clear, CSoundOptions* options) override;
};

class CNullSoundBuffer : public CDirectSoundBuffer {
public:
    CNullSoundBuffer() : CDirectSoundBuffer(nullptr) {}
    int IsValid() override { return 0; }
    int GetStatus() override { return 0; }
    int Create(const OrvWaveFormat*, OrvDword, int, CSoundOptions*) override { return 0; }
    int SetPan(int32_t) override { return 0; }
    int GetPan(int32_t* pan) override { return Zero(pan); }
    int SetVolume(int32_t) override { return 0; }
    int GetVolume(int32_t* volume) override { return Zero(volume); }
    int SetFrequency(OrvDword) override { return 0; }
    int GetFrequency(OrvDword* hz) override { return Zero(hz); }
    int SetFormat(const OrvWaveFormat*) override { return 0; }
    int GetFormat(OrvWaveFormat* format) override {
        if (format != nullptr) *format = OrvWaveFormat();
        return 0;
    }
    int SetCurrentPosition(OrvDword) override { return 0; }
    int GetCurrentPosition(OrvDword* play, OrvDword* write) override {
        Zero(play);
        return Zero(write);
    }
    int Lock(OrvDword, OrvDword, void** part1, OrvDword* bytes1, void** part2, OrvDword* bytes2) override {
        if (part1 != nullptr) *part1 = nullptr;
        if (part2 != nullptr) *part2 = nullptr;
        Zero(bytes1);
        return Zero(bytes2);
    }
    int Unlock(void*, OrvDword, void*, OrvDword) override { return 0; }
    int Restore() override { return 0; }
    int Play(int) override { return 0; }
    int Stop() override { return 0; }

private:
    template <class T>
    static int Zero(T* out) {
        if (out != nullptr) *out = 0;
        return 0;
    }
};
