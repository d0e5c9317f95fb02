// Builds without DirectSound: no device is ever created (COM has no class
// for it), so nothing below is reached with a real pointer.
#include "audio/direct_sound_api.h"

namespace dsapi {

namespace {
// A negative HRESULT, so dsapi::Failed holds for it and the device and buffer wrappers take their
// ordinary failure paths.
const int32_t kNone = kNotAvailable;
}

int32_t Initialize(void*) { return kNone; }
int32_t SetCooperativeLevel(void*, OrvHwnd, OrvDword) { return kNone; }
// Clears the output before failing, so that the caller is not left with an old pointer.
int32_t CreateSoundBuffer(void*, const OrvSoundBufferDesc*, void** buffer) {
    *buffer = nullptr;
    return kNone;
}
void Release(void*) {}
// The getters leave their outputs untouched, so a caller must check the result before using the
// value, as CDirectSoundBuffer::GetStatus does.
int32_t GetStatus(void*, OrvDword*) { return kNone; }
int32_t SetPan(void*, int32_t) { return kNone; }
int32_t GetPan(void*, int32_t*) { return kNone; }
int32_t SetVolume(void*, int32_t) { return kNone; }
int32_t GetVolume(void*, int32_t*) { return kNone; }
int32_t SetFrequency(void*, OrvDword) { return kNone; }
int32_t GetFrequency(void*, OrvDword*) { return kNone; }
int32_t SetFormat(void*, const OrvWaveFormat*) { return kNone; }
int32_t GetFormat(void*, OrvWaveFormat*) { return kNone; }
int32_t SetCurrentPosition(void*, OrvDword) { return kNone; }
int32_t GetCurrentPosition(void*, OrvDword*, OrvDword*) { return kNone; }
// This result differs from kBufferLost, so CDirectSoundBuffer::Lock would not try Restore but
// clear the outputs and answer kFailed.
int32_t Lock(void*, OrvDword, OrvDword, void**, OrvDword*, void**, OrvDword*) { return kNone; }
int32_t Unlock(void*, void*, OrvDword, void*, OrvDword) { return kNone; }
int32_t Restore(void*) { return kNone; }
int32_t Play(void*, OrvDword) { return kNone; }
int32_t Stop(void*) { return kNone; }

}  // namespace dsapi
