// The DirectSound calls the device and buffer wrappers make, on opaque
// interface pointers (IDirectSound*, IDirectSoundBuffer*), returning the
// HRESULT. The Windows side calls the real COM interfaces; builds without
// DirectSound never obtain a device, so these are not reached there.
#pragma once

#include <stdint.h>

#include "audio/wave_format.h"
#include "platform/com.h"
#include "plugin/orv_types.h"

// DSBUFFERDESC as DirectSound 3 defined it (20 bytes on i686).
struct OrvSoundBufferDesc {
    OrvDword size;
    OrvDword flags;
    OrvDword bufferBytes;
    OrvDword reserved;
    OrvWaveFormat* format;
};

namespace dsapi {

extern const OrvGuid kClsidDirectSound;
extern const OrvGuid kIidDirectSound;

// Results with a meaning of their own.
const int32_t kOk = 0;
const int32_t kOutOfMemory = (int32_t)0x8007000E;      // DSERR_OUTOFMEMORY
const int32_t kInvalidParam = (int32_t)0x80070057;     // DSERR_INVALIDPARAM
const int32_t kInvalidCall = (int32_t)0x88780032;      // DSERR_INVALIDCALL
const int32_t kPriorityNeeded = (int32_t)0x88780046;   // DSERR_PRIOLEVELNEEDED
const int32_t kBufferLost = (int32_t)0x88780096;       // DSERR_BUFFERLOST
const int32_t kNotAvailable = (int32_t)0x80004001;     // E_NOTIMPL

// Cooperative levels.
const OrvDword kNormal = 1;    // DSSCL_NORMAL
const OrvDword kPriority = 2;  // DSSCL_PRIORITY

// Buffer description flags.
const OrvDword kPrimaryBuffer = 0x1;           // DSBCAPS_PRIMARYBUFFER
const OrvDword kStatic = 0x8;                  // DSBCAPS_STATIC
const OrvDword kCtrlFrequency = 0x20;          // DSBCAPS_CTRLFREQUENCY
const OrvDword kCtrlPan = 0x40;                // DSBCAPS_CTRLPAN
const OrvDword kCtrlVolume = 0x80;             // DSBCAPS_CTRLVOLUME
const OrvDword kGetCurrentPosition2 = 0x8000;  // DSBCAPS_GETCURRENTPOSITION2

// GetStatus bits.
const OrvDword kStatusPlaying = 0x1;     // DSBSTATUS_PLAYING
const OrvDword kStatusBufferLost = 0x2;  // DSBSTATUS_BUFFERLOST

const OrvDword kPlayLooping = 0x1;  // DSBPLAY_LOOPING

inline bool Failed(int32_t result) { return result < 0; }

// IDirectSound.
int32_t Initialize(void* device);
int32_t SetCooperativeLevel(void* device, OrvHwnd window, OrvDword level);
int32_t CreateSoundBuffer(void* device, const OrvSoundBufferDesc* desc, void** buffer);

// IDirectSoundBuffer.
void Release(void* buffer);
int32_t GetStatus(void* buffer, OrvDword* status);
int32_t SetPan(void* buffer, int32_t pan);
int32_t GetPan(void* buffer, int32_t* pan);
int32_t SetVolume(void* buffer, int32_t volume);
int32_t GetVolume(void* buffer, int32_t* volume);
int32_t SetFrequency(void* buffer, OrvDword hz);
int32_t GetFrequency(void* buffer, OrvDword* hz);
int32_t SetFormat(void* buffer, const OrvWaveFormat* format);
int32_t GetFormat(void* buffer, OrvWaveFormat* format);
int32_t SetCurrentPosition(void* buffer, OrvDword position);
int32_t GetCurrentPosition(void* buffer, OrvDword* play, OrvDword* write);
int32_t Lock(void* buffer, OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2,
             OrvDword* bytes2);
int32_t Unlock(void* buffer, void* part1, OrvDword bytes1, void* part2, OrvDword bytes2);
int32_t Restore(void* buffer);
int32_t Play(void* buffer, OrvDword flags);
int32_t Stop(void* buffer);

}  // namespace dsapi
