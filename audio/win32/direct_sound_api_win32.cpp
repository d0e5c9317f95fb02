// DirectSound calls through its COM interfaces.
#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>

#include "audio/direct_sound_api.h"

// The descriptions are passed by reinterpret_cast, so their sizes must agree. DSBUFFERDESC1 is the
// shorter, older form; DirectSound tells it from DSBUFFERDESC by the size stored in its first
// field.
static_assert(sizeof(OrvSoundBufferDesc) == sizeof(DSBUFFERDESC1), "OrvSoundBufferDesc must match DSBUFFERDESC1");
static_assert(sizeof(OrvWaveFormat) == sizeof(WAVEFORMATEX), "OrvWaveFormat must match WAVEFORMATEX");

namespace dsapi {

namespace {

// The void pointer must hold exactly this interface: the cast neither queries for it nor changes
// the reference count.
IDirectSound* Device(void* device) { return static_cast<IDirectSound*>(device); }
IDirectSoundBuffer* Buffer(void* buffer) { return static_cast<IDirectSoundBuffer*>(buffer); }

}  // namespace

// A null GUID selects the default playback device.
int32_t Initialize(void* device) { return Device(device)->Initialize(nullptr); }

int32_t SetCooperativeLevel(void* device, OrvHwnd window, OrvDword level) {
    return Device(device)->SetCooperativeLevel((HWND)window, level);
}

// On success the caller owns one reference and gives it up through Release; on failure *buffer is
// null.
int32_t CreateSoundBuffer(void* device, const OrvSoundBufferDesc* desc, void** buffer) {
    IDirectSoundBuffer* created = nullptr;
    HRESULT result = Device(device)->CreateSoundBuffer(reinterpret_cast<const DSBUFFERDESC*>(desc), &created, nullptr);
    *buffer = SUCCEEDED(result) ? created : nullptr;
    return result;
}

void Release(void* buffer) {
    if (buffer != nullptr) Buffer(buffer)->Release();
}

// The value is read into a local of the SDK's own type and copied out even when the call fails, so
// the result must be checked before *status is used. The other getters with a local work alike.
int32_t GetStatus(void* buffer, OrvDword* status) {
    DWORD value = 0;
    HRESULT result = Buffer(buffer)->GetStatus(&value);
    *status = value;
    return result;
}

int32_t SetPan(void* buffer, int32_t pan) { return Buffer(buffer)->SetPan(pan); }

int32_t GetPan(void* buffer, int32_t* pan) {
    LONG value = 0;
    HRESULT result = Buffer(buffer)->GetPan(&value);
    *pan = value;
    return result;
}

// The unit is a hundredth of a decibel of attenuation: 0 is full volume and -600 is 6 dB quieter.
int32_t SetVolume(void* buffer, int32_t volume) { return Buffer(buffer)->SetVolume(volume); }

int32_t GetVolume(void* buffer, int32_t* volume) {
    LONG value = 0;
    HRESULT result = Buffer(buffer)->GetVolume(&value);
    *volume = value;
    return result;
}

int32_t SetFrequency(void* buffer, OrvDword hz) { return Buffer(buffer)->SetFrequency(hz); }

int32_t GetFrequency(void* buffer, OrvDword* hz) {
    DWORD value = 0;
    HRESULT result = Buffer(buffer)->GetFrequency(&value);
    *hz = value;
    return result;
}

int32_t SetFormat(void* buffer, const OrvWaveFormat* format) {
    return Buffer(buffer)->SetFormat(reinterpret_cast<const WAVEFORMATEX*>(format));
}

int32_t GetFormat(void* buffer, OrvWaveFormat* format) {
    // Only the base structure's size is offered, so no codec bytes are written past the caller's
    // format.
    return Buffer(buffer)->GetFormat(reinterpret_cast<WAVEFORMATEX*>(format), sizeof(WAVEFORMATEX), nullptr);
}

int32_t SetCurrentPosition(void* buffer, OrvDword position) { return Buffer(buffer)->SetCurrentPosition(position); }

int32_t GetCurrentPosition(void* buffer, OrvDword* play, OrvDword* write) {
    DWORD p = 0, w = 0;
    HRESULT result = Buffer(buffer)->GetCurrentPosition(&p, &w);
    *play = p;
    *write = w;
    return result;
}

// A range that passes the end of the buffer comes back in two parts. With a 1000-byte buffer,
// offset 900 and 300 bytes, part1 has 100 bytes and part2 the other 200 from the start; without a
// wrap, part2 is null and bytes2 is 0.
int32_t Lock(void* buffer, OrvDword offset, OrvDword bytes, void** part1, OrvDword* bytes1, void** part2,
             OrvDword* bytes2) {
    DWORD n1 = 0, n2 = 0;
    HRESULT result = Buffer(buffer)->Lock(offset, bytes, part1, &n1, part2, &n2, 0);
    *bytes1 = n1;
    *bytes2 = n2;
    return result;
}

// Takes the pointers that Lock gave, with the byte counts really written to each part.
int32_t Unlock(void* buffer, void* part1, OrvDword bytes1, void* part2, OrvDword bytes2) {
    return Buffer(buffer)->Unlock(part1, bytes1, part2, bytes2);
}

// Brings back the buffer's memory but not its sound, which has to be written again.
int32_t Restore(void* buffer) { return Buffer(buffer)->Restore(); }

int32_t Play(void* buffer, OrvDword flags) { return Buffer(buffer)->Play(0, 0, flags); }

// The play position stays where it is; starting over needs SetCurrentPosition(0).
int32_t Stop(void* buffer) { return Buffer(buffer)->Stop(); }

}  // namespace dsapi
