/*
 * Gives scripts sounds by handle. A handle is the address of a CScriptSound record in the current
 * library's m_records, and it is compared with that list before any use. The record keeps volume,
 * pan, loop and stream settings apart from the sound, so they can be set before a Load and outlast
 * it. A script calls Create, then Load, then Play, which returns 1 while the record has no sound.
 * The script functions reach the library through g_library, which the constructor sets.
 */
#include "natives/sound_library.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "audio/sound_manager.h"
#include "natives/native_args.h"
#include "natives/sound_messages.h"

namespace {

namespace text = sound_messages;

CSoundLibrary* g_library = nullptr;

// Volume and pan are in hundredths of a decibel, DirectSound's unit, so -10000 is 100 dB down.
const int32_t kSilence = -10000;
const int32_t kFullLeft = -10000;
const int32_t kFullRight = 10000;

// True after a failed Load too, since the record then holds a null sound rather than an empty
// pointer.
bool HasSound(const CScriptSound* record) { return record != nullptr && record->sound; }

// The record behind a handle argument; null for a handle the library does
// not know (never dereferenced).
CScriptSound* ArgRecord(CScriptMachine* machine, int index) {
    CSoundLibrary* library = CSoundLibrary::Current();
    if (library == nullptr) return nullptr;
    return library->Find(reinterpret_cast<intptr_t>(machine->GetArgPointer(index)));
}

int ORV_CDECL Create(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 0, text::kCreate)) return 0;
    CSoundLibrary* library = CSoundLibrary::Current();
    if (library == nullptr) return 0;
    // The address has to fit in an int, the width of a script function's result. 0 is the answer
    // without a library.
    return static_cast<int>(reinterpret_cast<intptr_t>(library->Create()));
}

int ORV_CDECL Release(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kRelease)) return 0;
    CSoundLibrary* library = CSoundLibrary::Current();
    if (library != nullptr) library->Release(reinterpret_cast<intptr_t>(machine->GetArgPointer(0)));
    return 0;
}

int ORV_CDECL Load(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kLoad)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (record == nullptr) return 1;
    // A record was found, so Current() cannot be null here.
    return CSoundLibrary::Current()->Load(*record, machine->GetArgString(1));
}

// The handle's settings go to the sound at every start: a sound loaded
// after SetVolume, SetPan or SetLoop still plays with them.
int ORV_CDECL Play(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kPlay)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (!HasSound(record)) return 1;
    CWaveSound& sound = *record->sound;
    sound.SetVolume(record->volume);
    sound.SetPan(record->pan);
    sound.SetLoop(record->loop);
    return sound.Play();
}

// Fades the sound out (the sound handle's Stop).
int ORV_CDECL Stop(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kStop)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (!HasSound(record)) return 0;
    return record->sound->Stop();
}

// The handle keeps its settings (and the released sound) for the next Load.
int ORV_CDECL Close(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kClose)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (HasSound(record)) record->sound->Release();
    return 0;
}

int ORV_CDECL SetVolume(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kSetVolume)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (record == nullptr) return 1;
    // Stored before the check for a sound: with nothing loaded the call returns 1, yet the next
    // Play uses this volume. SetPan and SetLoop work the same way.
    record->volume = ScriptVolumeToDecibels(machine->GetArgInt(1));
    if (!HasSound(record)) return 1;
    return record->sound->SetVolume(record->volume);
}

int ORV_CDECL SetPan(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kSetPan)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (record == nullptr) return 1;
    record->pan = ScriptPanToDirectSound(machine->GetArgInt(1));
    if (!HasSound(record)) return 1;
    return record->sound->SetPan(record->pan);
}

int ORV_CDECL SetLoop(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kSetLoop)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (record == nullptr) return 1;
    record->loop = machine->GetArgInt(1) != 0;
    if (!HasSound(record)) return 1;
    record->sound->SetLoop(record->loop);
    return 0;
}

// Takes effect at the next Load.
int ORV_CDECL SetStreamLoad(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 2, text::kSetStreamLoad)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (record != nullptr) record->streamLoad = machine->GetArgInt(1) != 0;
    return 0;
}

int ORV_CDECL IsPlay(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kIsPlay)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    if (!HasSound(record)) return 0;
    return record->sound->IsPlay() ? 1 : 0;
}

int ORV_CDECL IsLoop(int argc, CScriptMachine* machine) {
    if (!CheckArgCount(machine, argc, 1, text::kIsLoop)) return 0;
    CScriptSound* record = ArgRecord(machine, 0);
    // Answers from the record's setting, so no sound has to be loaded.
    return record != nullptr && record->loop ? 1 : 0;
}

}  // namespace

CSoundLibrary::CSoundLibrary(CSoundManager* manager) : m_manager(manager) { g_library = this; }

CSoundLibrary::~CSoundLibrary() {
    for (SharedPtr<CScriptSound>& record : m_records) {
        // Called on each sound explicitly, so it happens even where another pointer keeps the
        // sound alive beyond the clear below.
        if (record->sound) record->sound->Release();
    }
    m_records.clear();
    // A library made later may have taken over g_library; it then stays current.
    if (g_library == this) g_library = nullptr;
}

CSoundLibrary* CSoundLibrary::Current() { return g_library; }

CScriptSound* CSoundLibrary::Create() {
    SharedPtr<CScriptSound> record(new CScriptSound);
    m_records.push_back(record);
    // The list keeps ownership. The pointer is good until Release is called with it or the library
    // is destroyed.
    return record.Get();
}

void CSoundLibrary::Release(intptr_t handle) {
    auto it = std::find_if(m_records.begin(), m_records.end(), [handle](const SharedPtr<CScriptSound>& record) {
        return reinterpret_cast<intptr_t>(record.Get()) == handle;
    });
    // An unknown or already removed handle is ignored.
    if (it == m_records.end()) return;
    // Dropped outside the list: destroying a streamed sound joins its worker.
    SharedPtr<CScriptSound> record = *it;
    m_records.erase(it);
}

// The number is only compared, never followed, so a script may pass any word; 0 matches no record.
CScriptSound* CSoundLibrary::Find(intptr_t handle) {
    for (const SharedPtr<CScriptSound>& record : m_records) {
        if (reinterpret_cast<intptr_t>(record.Get()) == handle) return record.Get();
    }
    return nullptr;
}

int CSoundLibrary::Load(CScriptSound& record, const char* name) {
    // The old sound is released first, so it does not come back when neither file can be loaded.
    if (record.sound) record.sound->Release();
    // A null name counts as empty, because a std::string cannot be built from null. Names come
    // without an extension: "bgm" tries bgm.ogg, then bgm.wav, while "bgm.wav" would try
    // bgm.wav.ogg and bgm.wav.wav.
    const std::string base = name != nullptr ? name : "";
    // An Ogg Vorbis file wins over a WAVE file of the same name.
    const std::string ogg = base + ".ogg";
    const std::string wav = base + ".wav";
    for (const std::string* path : {&ogg, &wav}) {
        record.sound = m_manager != nullptr ? m_manager->LoadSound(path->c_str(), record.streamLoad)
                                            : SharedPtr<CWaveSound>(new CNullSound);
        // LoadSound reports failure by a sound of the null kind, and its result is used without a
        // check for an empty pointer. With no manager both rounds make a null sound and the result
        // is 1.
        if (record.sound->GetKind() != CWaveSound::kNullKind) return 0;
    }
    return 1;
}

int32_t ScriptVolumeToDecibels(int volume) {
    // The scale's constants are single-precision values; the product and the
    // logarithm are worked out in double.
    const double x = static_cast<double>(volume) * static_cast<double>(0.0001f);
    // Volumes of 20 and below, negative ones included, are silence. This also keeps zero and
    // negative values away from log10.
    if (x <= static_cast<double>(0.002f)) return kSilence;
    // DirectSound cannot amplify: anything above full volume is full volume.
    if (x >= 1.0) return 0;
    // Half the volume is about 10 dB less: 10000 gives 0, 5000 gives -1000 and 1000 gives -3322.
    // The cast drops the fraction toward zero. The quietest audible step, 21, gives -8895.
    return static_cast<int32_t>(3322.0 * log10(x));
}

// Only the sign counts: -1 and -500 both go fully left, and nothing lies between the centre and
// the sides.
int32_t ScriptPanToDirectSound(int pan) {
    if (pan < 0) return kFullLeft;
    if (pan > 0) return kFullRight;
    return 0;
}

void RegisterSoundLibrary(CScriptEngine& engine) {
    CScriptNamespace* sound = nullptr;
    engine.GetNamespace("Sound", &sound);
    if (sound == nullptr) return;
    // These names mean the script functions above, not the CSoundLibrary methods of the same name,
    // since this is not a member function.
    sound->AddFunction("Create", Create);
    sound->AddFunction("Release", Release);
    sound->AddFunction("Load", Load);
    sound->AddFunction("Play", Play);
    sound->AddFunction("Stop", Stop);
    sound->AddFunction("Close", Close);
    sound->AddFunction("SetVolume", SetVolume);
    sound->AddFunction("SetPan", SetPan);
    sound->AddFunction("SetLoop", SetLoop);
    sound->AddFunction("SetStreamLoad", SetStreamLoad);
    sound->AddFunction("IsPlay", IsPlay);
    sound->AddFunction("IsLoop", IsLoop);
}
