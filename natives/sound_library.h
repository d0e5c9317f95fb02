// The "Sound" script namespace. Scripts hold sound handles: the address of a
// CScriptSound record, which remembers the handle's loop, volume, pan and
// stream-load settings between loads and re-applies them at every Play. The
// sounds themselves come from the sound manager.
//
// Handles are checked against the library's list before use: a released or
// invented handle is treated like a handle that never loaded a sound, and
// its memory is never touched.
#pragma once

#include <stdint.h>

#include <vector>

#include "app/shared_ptr.h"
#include "audio/wave_sound.h"
#include "plugin/CScriptEngine.h"

class CSoundManager;

struct CScriptSound {
    // Empty until the first Load.
    SharedPtr<CWaveSound> sound;
    bool loop = false;
    // DirectSound units: hundredths of a decibel, 0 = full volume.
    int32_t volume = 0;
    // -10000 (left) to 10000 (right).
    int32_t pan = 0;
    // The next Load makes a streamed sound (true) or a fully loaded one.
    bool streamLoad = true;
};

class CSoundLibrary {
public:
    // manager: where sounds are loaded from (not owned; null: every Load
    // fails). The new library becomes the one the script functions use.
    explicit CSoundLibrary(CSoundManager* manager);
    // Releases the sound of every remaining handle, then the records.
    ~CSoundLibrary();

    // The library the script functions work on, or null.
    static CSoundLibrary* Current();

    // A new record with the initial settings; its address is the handle.
    CScriptSound* Create();
    // Unlinks and drops the record; an unknown handle changes nothing.
    void Release(intptr_t handle);
    // The record of a live handle, or null.
    CScriptSound* Find(intptr_t handle);
    // Loads name + ".ogg", else name + ".wav": 0 loaded, 1 neither loaded
    // (the handle then holds the null sound).
    int Load(CScriptSound& record, const char* name);
    int HandleCount() const { return (int)m_records.size(); }

    CSoundLibrary(const CSoundLibrary&) = delete;
    CSoundLibrary& operator=(const CSoundLibrary&) = delete;

private:
    CSoundManager* m_manager;
    std::vector<SharedPtr<CScriptSound>> m_records;
};

// The script's volume (0 = silence to 10000 = full) in DirectSound units:
// about -10 dB per halving, -10000 at 20 and below, 0 at 10000 and above.
int32_t ScriptVolumeToDecibels(int volume);
// The script's pan: any negative value is full left (-10000), 0 the centre,
// any positive value full right (10000).
int32_t ScriptPanToDirectSound(int pan);

// Adds the namespace "Sound" with Create, Release, Load, Play, Stop, Close,
// SetVolume, SetPan, SetLoop, SetStreamLoad, IsPlay and IsLoop, in that
// order.
void RegisterSoundLibrary(CScriptEngine& engine);
